"""Frame formats shared with the client: "&CMD" commands, "&INT" texts,
"&REQ" requests and zstd batches of length-prefixed records."""

import json
import struct

import zstandard

CMD_PREFIX = "&CMD"
INT_PREFIX = "&INT"
REQ_PREFIX = "&REQ"

# Enough for the longest burst we send; the client caps batches at 16 MiB.
MAX_BATCH_BYTES = 16 * 1024 * 1024


def cmd(op, **fields):
    """One "&CMD" message; keys beside "op" as the client expects."""
    body = {"op": op}
    body.update(fields)
    return CMD_PREFIX + json.dumps(body, ensure_ascii=False, separators=(",", ":"))


def interrupting(text):
    return INT_PREFIX + text


def encode_batch(messages):
    """Zstd frame holding the messages as 4-byte little-endian lengths + UTF-8."""
    raw = bytearray()
    for message in messages:
        data = message.encode("utf-8")
        raw += struct.pack("<I", len(data))
        raw += data
    return zstandard.ZstdCompressor(level=3).compress(bytes(raw))


def decode_batch(frame):
    """Reverse of encode_batch; raises ValueError on a damaged batch."""
    try:
        reader = zstandard.ZstdDecompressor().stream_reader(frame)
        raw = reader.read(MAX_BATCH_BYTES + 1)
    except zstandard.ZstdError as exc:
        raise ValueError(str(exc)) from exc
    if len(raw) > MAX_BATCH_BYTES:
        raise ValueError("lot trop grand")
    messages = []
    pos = 0
    while pos < len(raw):
        if len(raw) - pos < 4:
            raise ValueError("longueur tronquée")
        (length,) = struct.unpack_from("<I", raw, pos)
        pos += 4
        if len(raw) - pos < length:
            raise ValueError("message tronqué")
        messages.append(raw[pos:pos + length].decode("utf-8"))
        pos += length
    return messages


class BadRequest(ValueError):
    pass


def _is_uint(value, bits=None):
    # bool is an int in Python; JSON true is not a number.
    if isinstance(value, bool) or not isinstance(value, int) or value < 0:
        return False
    return bits is None or value < (1 << bits)


def _is_str_list(value):
    return isinstance(value, list) and all(isinstance(v, str) for v in value)


def _check_request(req):
    op = req.get("op")
    if not isinstance(op, str):
        raise BadRequest("clé op absente")
    if op == "hello":
        if not isinstance(req.get("client_version"), str):
            raise BadRequest("hello sans client_version")
        for key in ("compression", "features"):
            if key in req and not _is_str_list(req[key]):
                raise BadRequest(f"hello : {key} invalide")
    elif op == "news":
        if not _is_uint(req.get("offset"), 32):
            raise BadRequest("news : offset invalide")
    elif op == "recover":
        if not isinstance(req.get("token"), str):
            raise BadRequest("recover : token invalide")
    elif op == "layout":
        if not isinstance(req.get("compact"), bool):
            raise BadRequest("layout : compact invalide")
        if "columns" in req and not _is_uint(req["columns"], 16):
            raise BadRequest("layout : columns invalide")
    elif op == "clock":
        offset = req.get("utc_offset_minutes")
        if isinstance(offset, bool) or not isinstance(offset, int) or not -(1 << 31) <= offset < (1 << 31):
            raise BadRequest("clock : utc_offset_minutes invalide")
    elif op == "voices":
        voices = req.get("voices")
        if not isinstance(voices, list) or not all(
                isinstance(v, dict) and isinstance(v.get("name"), str) and isinstance(v.get("local"), bool)
                for v in voices):
            raise BadRequest("voices : liste invalide")
    elif op == "local_sounds":
        if not _is_str_list(req.get("names")):
            raise BadRequest("local_sounds : names invalide")
    elif op == "complete":
        if not isinstance(req.get("line"), str):
            raise BadRequest("complete : line invalide")
    elif op in ("alarm_stop", "keyboard_help"):
        pass
    else:
        raise BadRequest(f"op inconnue : {op!r}")


def parse_request(payload):
    """The JSON after "&REQ", checked field by field; raises BadRequest."""
    try:
        req = json.loads(payload)
    except (ValueError, RecursionError) as exc:
        raise BadRequest(f"JSON illisible : {exc}") from exc
    if not isinstance(req, dict):
        raise BadRequest("la requête n'est pas un objet JSON")
    _check_request(req)
    return req
