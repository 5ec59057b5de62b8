"""Loopback WebSocket server for the Windows client's tests.

    ws_test_server.py -- COMMAND...

starts the server on a free 127.0.0.1 port, runs COMMAND with
ORLUNE_TEST_WS_URL=ws://127.0.0.1:PORT and exits with its status.

The path of each connection picks what the server does:
  /echo    answers each text frame: "lot" -> a zstd batch of three messages,
           "gros" -> a 300,000-byte binary frame, "ferme" -> a normal close,
           anything else -> "écho : " + the text;
  /etat    sends one text: the close code of the last /echo connection that
           ended ("aucune" when none ended yet);
  /refuse  refuses the upgrade with HTTP 403.
"""

import asyncio
import http
import os
import struct
import sys

import websockets
import zstandard

last_close = "aucune"


def batch(messages):
    raw = bytearray()
    for m in messages:
        data = m.encode("utf-8")
        raw += struct.pack("<I", len(data)) + data
    return zstandard.ZstdCompressor(level=3).compress(bytes(raw))


async def process_request(path, headers):
    if path.startswith("/refuse"):
        return http.HTTPStatus.FORBIDDEN, [], b"interdit\n"
    return None


async def handler(ws, path=None):
    global last_close
    path = ws.path
    if path.startswith("/etat"):
        await ws.send(last_close)
        await ws.wait_closed()
        return
    try:
        async for message in ws:
            if not isinstance(message, str):
                await ws.send("binaire inattendu")
            elif message == "lot":
                await ws.send(batch(["un", "deux é", "&CMD{\"op\":\"trois\"}"]))
            elif message == "gros":
                await ws.send(bytes(i % 251 for i in range(300_000)))
            elif message == "ferme":
                await ws.close(1000, "au revoir")
            else:
                await ws.send("écho : " + message)
    except websockets.ConnectionClosed:
        pass
    finally:
        last_close = str(ws.close_code)


async def main(command):
    async with websockets.serve(handler, "127.0.0.1", 0, process_request=process_request,
                                compression=None, max_size=None) as server:
        port = server.sockets[0].getsockname()[1]
        env = dict(os.environ, ORLUNE_TEST_WS_URL=f"ws://127.0.0.1:{port}")
        proc = await asyncio.create_subprocess_exec(*command, env=env)
        return await proc.wait()


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] == "--":
        args = args[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(asyncio.run(main(args)))
