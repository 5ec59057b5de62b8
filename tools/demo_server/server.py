"""Command line and network side of the demo world."""

import argparse
import asyncio
import http
import json
import logging
import os
import signal
import ssl
import subprocess
import sys
import time

import websockets

from .session import Session
from .world import Options, World

log = logging.getLogger("demo-server")

PATH = "/ws"
MAX_INCOMING = 1 << 20
# A client that stops reading is dropped before its backlog eats the memory.
MAX_BACKLOG = 10000

DESCRIPTION = """\
Monde de démonstration d'Orlune : un petit serveur de jeu en français sur la
boucle locale, pour essayer et tester le client.

Il écoute sur ws://HOTE:PORT/ws (wss:// avec --tls-cert et --tls-key) et écrit
« ready URL » sur la sortie standard dès qu'il accepte des connexions.
SIGTERM ou Ctrl+C l'arrêtent proprement."""

EPILOG = """\
exemples :
  tools/demo-server
  tools/demo-server --port 4000 --screen-reader
  tools/demo-server --generate-cert /tmp/orlune-certs
  tools/demo-server --tls-cert /tmp/orlune-certs/server.pem --tls-key /tmp/orlune-certs/server.key
  ORLUNE_SERVEUR=ws://127.0.0.1:4000/ws scripts/run"""


def parse_args(argv):
    p = argparse.ArgumentParser(prog="demo-server", description=DESCRIPTION, epilog=EPILOG,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--host", default="127.0.0.1", help="adresse d'écoute (défaut : 127.0.0.1)")
    p.add_argument("--port", type=int, default=0, help="port d'écoute (défaut : 0, un port libre)")
    p.add_argument("--tls-cert", metavar="FICHIER", help="certificat du serveur (PEM), pour wss://")
    p.add_argument("--tls-key", metavar="FICHIER", help="clé privée du certificat (PEM)")
    p.add_argument("--generate-cert", metavar="DOSSIER",
                   help="crée une autorité de test et un certificat pour 127.0.0.1 et localhost "
                        "dans DOSSIER avec openssl, affiche leurs chemins et quitte")
    p.add_argument("--ready-file", metavar="FICHIER",
                   help="écrit l'URL d'écoute dans FICHIER une fois prêt")
    p.add_argument("--screen-reader", action="store_true",
                   help="le thème envoyé active le mode lecteur d'écran")
    p.add_argument("--theme", choices=["sombre", "clair"], default="sombre",
                   help="couleurs du thème envoyé à la connexion (défaut : sombre)")
    p.add_argument("--builtin-voice", action="store_true",
                   help="le thème envoyé active la voix intégrée")
    p.add_argument("--no-greeting", action="store_true",
                   help="n'envoie que des réponses : ni accueil, ni connexion, ni horloge")
    p.add_argument("--log-received", metavar="FICHIER",
                   help="ajoute chaque trame reçue à FICHIER, une ligne JSON par trame : "
                        '{"time", "peer", "kind": "text" ou "binary", "text" ou "size"} '
                        "(le mot de passe est remplacé par *** et sa longueur, \"length\")")
    p.add_argument("--tick", type=float, default=5.0, metavar="SECONDES",
                   help="l'heure du jeu avance de 10 minutes à chaque intervalle (défaut : 5)")
    args = p.parse_args(argv)
    if bool(args.tls_cert) != bool(args.tls_key):
        p.error("--tls-cert et --tls-key vont ensemble")
    if not 0 <= args.port <= 65535:
        p.error("--port doit être entre 0 et 65535")
    if args.tick <= 0:
        p.error("--tick doit être positif")
    return args


def generate_cert(folder):
    """Test CA plus a server certificate for 127.0.0.1 and localhost, via openssl."""
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    ext = path("server.ext")
    with open(ext, "w", encoding="utf-8") as f:
        f.write("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    steps = [
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-days", "30",
         "-keyout", path("ca.key"), "-out", path("ca.pem"), "-subj", "/CN=Orlune demo test CA",
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"],
        ["openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", path("server.key"), "-out", path("server.csr"), "-subj", "/CN=localhost"],
        ["openssl", "x509", "-req", "-days", "30", "-in", path("server.csr"),
         "-CA", path("ca.pem"), "-CAkey", path("ca.key"), "-CAcreateserial",
         "-out", path("server.pem"), "-extfile", ext],
    ]
    old_umask = os.umask(0o077)
    try:
        for step in steps:
            done = subprocess.run(step, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if done.returncode != 0:
                raise RuntimeError(f"{' '.join(step[:3])} : {done.stdout.strip()}")
    finally:
        os.umask(old_umask)
    return {"ca": path("ca.pem"), "cert": path("server.pem"), "key": path("server.key")}


class ReceivedLog:
    """One JSON line per received frame, flushed so tests can read it live."""

    def __init__(self, filename):
        self.file = open(filename, "a", encoding="utf-8") if filename else None

    def write(self, peer, kind, data, masked=False):
        if not self.file:
            return
        record = {"time": round(time.time(), 3), "peer": peer, "kind": kind}
        if kind == "binary":
            record["size"] = len(data)
        elif masked:
            # Only its length: enough for a test to see every key arrived.
            record["text"], record["length"] = "***", len(data)
        else:
            record["text"] = data
        self.file.write(json.dumps(record, ensure_ascii=False) + "\n")
        self.file.flush()

    def close(self):
        if self.file:
            self.file.close()


class DemoServer:
    def __init__(self, world, received):
        self.world = world
        self.received = received

    async def process_request(self, path, headers):
        if path.split("?", 1)[0] != PATH:
            return http.HTTPStatus.NOT_FOUND, [], b"Orlune : le jeu se trouve sur /ws\n"
        return None

    async def handler(self, ws):
        peer = "%s:%s" % ws.remote_address[:2] if ws.remote_address else "?"
        outbox = asyncio.Queue()
        closing = []

        def close(reason):
            closing.append(reason)
            outbox.put_nowait(None)

        def push(item):
            if closing:
                return
            if outbox.qsize() >= MAX_BACKLOG:
                log.warning("%s : client trop lent, déconnecté", peer)
                closing.append("client trop lent")
                # The writer may be stuck on this very client; close from aside.
                asyncio.ensure_future(ws.close(1008, "client trop lent"))
                return
            outbox.put_nowait(item)

        session = Session(self.world, push, close, peer)
        writer = asyncio.create_task(self.write_loop(ws, outbox, closing))
        try:
            async for frame in ws:
                if isinstance(frame, bytes):
                    self.received.write(peer, "binary", frame)
                    self.guard(session.on_binary, frame)
                else:
                    self.received.write(peer, "text", frame, masked=session.expects_password(frame))
                    self.guard(session.on_text, frame)
                if closing:
                    break
        except websockets.ConnectionClosed:
            pass
        finally:
            session.disconnected()
            outbox.put_nowait(None)
            try:
                await writer
            except Exception as exc:  # never let one client take the server down
                log.warning("%s : fin d'écriture : %s", peer, exc)

    def guard(self, action, frame):
        try:
            action(frame)
        except Exception:
            log.exception("erreur en traitant une trame, ignorée")

    async def write_loop(self, ws, outbox, closing):
        try:
            while True:
                item = await outbox.get()
                if item is None:
                    if closing:
                        await ws.close(1000, closing[0])
                    return
                await ws.send(item)
        except websockets.ConnectionClosed:
            pass

    async def ticker(self, period):
        while True:
            await asyncio.sleep(period)
            try:
                self.world.tick()
            except Exception:
                log.exception("erreur de l'horloge du monde")


async def serve(args, ready):
    world = World(Options(screen_reader=args.screen_reader, builtin_voice=args.builtin_voice,
                          greeting=not args.no_greeting, colours=args.theme))
    received = ReceivedLog(args.log_received)
    server = DemoServer(world, received)
    tls = None
    if args.tls_cert:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.minimum_version = ssl.TLSVersion.TLSv1_2
        tls.load_cert_chain(args.tls_cert, args.tls_key)

    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, lambda: stop.done() or stop.set_result(None))

    async with websockets.serve(server.handler, args.host, args.port, ssl=tls,
                                process_request=server.process_request,
                                max_size=MAX_INCOMING, ping_interval=None,
                                close_timeout=2) as ws_server:
        port = ws_server.sockets[0].getsockname()[1]
        host = args.host if ":" not in args.host else f"[{args.host}]"
        ready(f"{'wss' if tls else 'ws'}://{host}:{port}{PATH}")
        ticker = asyncio.create_task(server.ticker(args.tick))
        await stop
        ticker.cancel()
    received.close()


def main(argv=None):
    logging.basicConfig(stream=sys.stderr, level=logging.INFO,
                        format="demo-server %(levelname)s %(message)s")
    logging.getLogger("websockets").setLevel(logging.WARNING)
    args = parse_args(sys.argv[1:] if argv is None else argv)
    if args.generate_cert:
        try:
            paths = generate_cert(args.generate_cert)
        except (OSError, RuntimeError) as exc:
            print(f"demo-server : certificat impossible : {exc}", file=sys.stderr)
            return 1
        for name, path in paths.items():
            print(f"{name} {os.path.abspath(path)}")
        return 0

    def ready(url):
        if args.ready_file:
            tmp = args.ready_file + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                f.write(url + "\n")
            os.replace(tmp, args.ready_file)
        print(f"ready {url}", flush=True)

    try:
        asyncio.run(serve(args, ready))
    except OSError as exc:
        print(f"demo-server : écoute impossible : {exc}", file=sys.stderr)
        return 1
    return 0
