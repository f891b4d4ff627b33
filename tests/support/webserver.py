#!/usr/bin/env python3
"""A scriptable stand-in for the web service, for the tests.

Serves on 127.0.0.1 only. Two ports: the service port (plain http, or https
with a self-signed certificate made at start with openssl) and a control port
(plain http) on which the test scripts the replies and reads back what the
service port received.

Usage: webserver.py --port-file FILE [--tls [--cert CERT --key KEY]]
The port file receives {"service": PORT, "control": PORT} once both listen.

Control port:
  POST /script    {"rules": [RULE...], "close_next_accepts": K}
                  replaces the script; the first K connections to the service
                  port are closed as soon as they are accepted
  GET  /requests  every request the service port received, in order:
                  {"method", "path", "query", "headers": [[name, value]...], "body",
                   "finished": false while its reply is still held or being sent}
  POST /reset     forgets the script and the requests

RULE: {"method": "POST"|"GET" (optional), "path": exact path | "prefix": path
       prefix, "responses": [RESPONSE...]}. Each matching request takes the
       next response; the last one repeats.
RESPONSE keys (all optional):
  status        HTTP status, 200
  json          a JSON value sent as the body
  body          a text body;  body_b64: bytes in base64;  file: a file's bytes
  body_from_path  the body is "asset:" + the request path
  content_type  the Content-Type header
  headers       {name: value} extra headers (Location for redirects)
  length        "exact" (default), "none" (no Content-Length), or a number to announce
  send          send at most this many body bytes, then close
  drip          {"bytes": N, "interval": seconds} send the body N bytes at a time
  delay         seconds to wait before the status line
  close         true: close the connection without any reply
Unmatched requests get 404 with an empty body.
"""

import argparse
import base64
import http.server
import json
import os
import shutil
import signal
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time


class Script:
    def __init__(self):
        self.lock = threading.Lock()
        self.rules = []
        self.used = []
        self.requests = []
        self.close_next_accepts = 0

    def replace(self, script):
        with self.lock:
            self.rules = script.get("rules", [])
            self.used = [0] * len(self.rules)
            self.close_next_accepts = int(script.get("close_next_accepts", 0))

    def reset(self):
        with self.lock:
            self.rules, self.used, self.requests = [], [], []
            self.close_next_accepts = 0

    def take_accept_close(self):
        with self.lock:
            if self.close_next_accepts > 0:
                self.close_next_accepts -= 1
                self.requests.append({"method": "", "path": "<closed on accept>", "query": "",
                                      "headers": [], "body": ""})
                return True
            return False

    def record(self, entry):
        with self.lock:
            self.requests.append(entry)

    def finish(self, entry):
        with self.lock:
            entry["finished"] = True

    def respond_for(self, method, path):
        with self.lock:
            for index, rule in enumerate(self.rules):
                if rule.get("method") and rule["method"] != method:
                    continue
                if "path" in rule and rule["path"] != path:
                    continue
                if "prefix" in rule and not path.startswith(rule["prefix"]):
                    continue
                responses = rule.get("responses", [])
                if not responses:
                    return None
                response = responses[min(self.used[index], len(responses) - 1)]
                self.used[index] += 1
                return response
        return None


SCRIPT = Script()


class ServiceHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_one(self, method):
        path, _, query = self.path.partition("?")
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        entry = {"method": method, "path": path, "query": query,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body.decode("utf-8", "replace"), "finished": False}
        SCRIPT.record(entry)

        response = SCRIPT.respond_for(method, path)
        if response is None:
            response = {"status": 404, "body": ""}
        self.send_scripted(response, path)
        SCRIPT.finish(entry)

    def do_GET(self):
        self.handle_one("GET")

    def do_POST(self):
        self.handle_one("POST")

    def send_scripted(self, response, path):
        self.close_connection = True

        if response.get("delay"):
            time.sleep(float(response["delay"]))

        if response.get("close"):
            return

        if "json" in response:
            payload = json.dumps(response["json"]).encode("utf-8")
            content_type = "application/json"
        elif "body_b64" in response:
            payload = base64.b64decode(response["body_b64"])
            content_type = "application/octet-stream"
        elif "file" in response:
            with open(response["file"], "rb") as f:
                payload = f.read()
            content_type = "application/octet-stream"
        elif response.get("body_from_path"):
            payload = ("asset:" + path).encode("utf-8")
            content_type = "application/octet-stream"
        else:
            payload = response.get("body", "").encode("utf-8")
            content_type = "text/plain"

        content_type = response.get("content_type", content_type)
        announced = response.get("length", "exact")

        try:
            self.send_response(int(response.get("status", 200)))
            self.send_header("Content-Type", content_type)
            if announced == "exact":
                self.send_header("Content-Length", str(len(payload)))
            elif announced != "none":
                self.send_header("Content-Length", str(int(announced)))
            for name, value in response.get("headers", {}).items():
                self.send_header(name, value)
            self.send_header("Connection", "close")
            self.end_headers()

            if "send" in response:
                payload = payload[:int(response["send"])]

            drip = response.get("drip")
            if drip:
                step = max(1, int(drip.get("bytes", 1)))
                for start in range(0, len(payload), step):
                    self.wfile.write(payload[start:start + step])
                    self.wfile.flush()
                    time.sleep(float(drip.get("interval", 0.1)))
            else:
                self.wfile.write(payload)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class ServiceServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # The client's worker pool opens a connection per hardware thread at once.
    request_queue_size = 128

    def __init__(self, address, handler, tls_context=None):
        super().__init__(address, handler)
        self.tls_context = tls_context

    def verify_request(self, request, client_address):
        return not SCRIPT.take_accept_close()

    def finish_request(self, request, client_address):
        if self.tls_context is not None:
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)


class ControlHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, value):
        payload = json.dumps(value).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(payload)
        self.close_connection = True

    def do_GET(self):
        if self.path == "/requests":
            with SCRIPT.lock:
                self.reply(list(SCRIPT.requests))
        else:
            self.reply({"error": "unknown"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b"{}"
        if self.path == "/script":
            SCRIPT.replace(json.loads(body.decode("utf-8")))
        elif self.path == "/reset":
            SCRIPT.reset()
        self.reply({"ok": True})


class ControlServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 128


def make_tls_context(folder, cert=None, key=None):
    if cert and key:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        return context
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--cert", help="the certificate to present (with --key) instead of a self-signed one")
    parser.add_argument("--key")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *unused: sys.exit(0))

    folder = tempfile.mkdtemp(prefix="ambiro-webserver-")
    try:
        context = make_tls_context(folder, args.cert, args.key) if args.tls else None
        service = ServiceServer(("127.0.0.1", 0), ServiceHandler, context)
        control = ControlServer(("127.0.0.1", 0), ControlHandler)

        for server in (service, control):
            threading.Thread(target=server.serve_forever, daemon=True).start()

        temporary = args.port_file + ".part"
        with open(temporary, "w") as f:
            json.dump({"service": service.server_address[1], "control": control.server_address[1]}, f)
        os.rename(temporary, args.port_file)

        # Runs until the test ends it (SIGTERM) or its standard input closes.
        sys.stdin.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
