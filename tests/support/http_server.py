"""A test HTTP(S) server on 127.0.0.1 that records every request and answers from a table.

Arguments: port mode(plain|tls) folder [cert key]
Each request is appended to folder/requests.jsonl as {"method", "path", "headers", "body"} (the
body in base64). The answer for a path is read anew for each request from folder/replies.json:
{"/path": [status, "body text"]}; an unknown path answers 404.
Prints READY when it accepts connections and stops on stdin's end.
"""
import base64
import json
import os
import ssl
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port, mode, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cert, key = (sys.argv[4:6] + ["", ""])[:2]
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with lock:
            with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps({
                    "method": self.command, "path": self.path,
                    "headers": {k.lower(): v for k, v in self.headers.items()},
                    "body": base64.b64encode(body).decode("ascii")}) + "\n")
            try:
                with open(os.path.join(folder, "replies.json"), encoding="utf-8") as f:
                    replies = json.load(f)
            except OSError:
                replies = {}
        status, text = replies.get(self.path.split("?")[0], [404, "not found"])
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_POST = do_PUT = handle_any

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
if mode == "tls":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
thread.start()
print("READY", flush=True)
sys.stdin.read()
server.shutdown()
