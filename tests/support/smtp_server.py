"""A test SMTP server on 127.0.0.1: plain, STARTTLS or implicit TLS, an optional login.

Arguments: port mode(plain|starttls|tls) out_dir [cert key user password]
Each message goes to out_dir/msg-N.json; out_dir/connections holds the connection count.
Prints READY when it accepts connections and stops on stdin's end.
"""
import base64
import json
import os
import ssl
import sys
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult

port, mode, out_dir = int(sys.argv[1]), sys.argv[2], sys.argv[3]
cert, key, user, password = (sys.argv[4:8] + [""] * 4)[:4]
state = {"connections": 0, "messages": 0, "counting": False}


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (auth_data.login.decode() == user and auth_data.password.decode() == password)
    return AuthResult(success=ok)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        msg = BytesParser(policy=policy.default).parsebytes(envelope.content)
        body = msg.get_body(preferencelist=("plain", "html"))
        attachments = [
            {"filename": part.get_filename(), "type": part.get_content_type(),
             "data": base64.b64encode(part.get_payload(decode=True)).decode()}
            for part in msg.iter_attachments()]
        state["messages"] += 1
        record = {
            "mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
            "from": str(msg["from"]), "to": str(msg["to"] or ""), "cc": str(msg["cc"] or ""),
            "subject": str(msg["subject"]),
            "body": body.get_content() if body else "",
            "body_type": body.get_content_type() if body else "",
            "body_charset": body.get_content_charset() if body else "",
            "attachments": attachments,
            "raw": envelope.original_content.decode("ascii", "replace"),
        }
        path = os.path.join(out_dir, "msg-%d.json" % state["messages"])
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 OK"


def write_count():
    with open(os.path.join(out_dir, "connections.tmp"), "w") as f:
        f.write(str(state["connections"]))
    os.replace(os.path.join(out_dir, "connections.tmp"), os.path.join(out_dir, "connections"))


context = None
if mode != "plain":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

# Over implicit TLS the server cannot tell the session is encrypted; it is.
kwargs = {"auth_require_tls": mode == "starttls", "auth_exclude_mechanism": ["PLAIN"]}
if user:
    kwargs["authenticator"] = authenticator
    kwargs["auth_required"] = True
if mode == "starttls":
    kwargs["tls_context"] = context
    kwargs["require_starttls"] = True


class CountingController(Controller):
    def factory(self):
        if state["counting"]:
            state["connections"] += 1
            write_count()
        return SMTP(self.handler, **self.SMTP_kwargs)


controller = CountingController(
    Handler(), hostname="127.0.0.1", port=port,
    ssl_context=context if mode == "tls" else None, server_kwargs=kwargs)
controller.start()
state["counting"] = True
write_count()
print("READY", flush=True)
sys.stdin.read()
controller.stop()
