"""A test FTP server on 127.0.0.1 over a folder: plain or explicit TLS, anonymous or one login.

Arguments: port mode(plain|tls) root_dir [cert key user password [nomlsd [perm]]]
With nomlsd the server knows no MLSD, as servers that list only with LIST.
With mode tls every command and every transfer must be encrypted (AUTH TLS, PROT P).
A file whose name starts with "kesik" is sent half and then the connection is dropped, as a
server that goes away in the middle of a transfer.
Prints READY when it accepts connections and stops on stdin's end.
"""
import logging
import os
import sys
import threading
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, FileProducer, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

port, mode, root = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cert, key, user, password, features, perm = (sys.argv[4:10] + [""] * 6)[:6]
perm = perm or "elradfmwMT"


class HalfProducer(FileProducer):
    """Gives the first half of the file, then drops the whole session."""

    def __init__(self, handler, file, type):
        super().__init__(file, type)
        self.handler = handler
        self.sent = False

    def more(self):
        if not self.sent:
            self.sent = True
            data = self.file.read()
            return data[: len(data) // 2]
        self.handler.close()
        return b""


class Cutting:
    def ftp_RETR(self, file):
        if not os.path.basename(file).startswith("kesik"):
            return super().ftp_RETR(file)
        fd = self.run_as_current_user(self.fs.open, file, "rb")
        self.push_dtp_data(HalfProducer(self, fd, self._current_type), isproducer=True,
                           file=fd, cmd="RETR")
        return file


class PlainHandler(Cutting, FTPHandler):
    use_sendfile = False  # the half file must go through the producer


class TlsDataChannel(TLS_DTPHandler):
    # curl starts TLS on a passive data connection before it sends RETR; pyftpdlib would take
    # the early handshake for a dropped connection and close it.
    def readable(self):
        return self._ssl_accepting or super().readable()


class TlsHandler(Cutting, TLS_FTPHandler):
    dtp_handler = TlsDataChannel
    tls_control_required = True
    tls_data_required = True
    use_sendfile = False


authorizer = DummyAuthorizer()
if user:
    authorizer.add_user(user, password, root, perm=perm)
else:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # a test folder may be written by anyone
        authorizer.add_anonymous(root, perm=perm)

handler = TlsHandler if mode == "tls" else PlainHandler
if features == "nomlsd":
    handler = type("NoMlsdHandler", (handler,), {
        "proto_cmds": {k: v for k, v in handler.proto_cmds.items() if k != "MLSD"}})
handler.authorizer = authorizer
handler.banner = "Vorlane test FTP"
handler.auth_failed_timeout = 0.1  # a refused login answers at once
if mode == "tls":
    handler.certfile = cert
    handler.keyfile = key

logging.basicConfig(level=logging.CRITICAL)
server = FTPServer(("127.0.0.1", port), handler)
thread = threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.2}, daemon=True)
thread.start()
print("READY", flush=True)
sys.stdin.read()
server.close_all()
