#!/usr/bin/env python3
"""HTTP server for the analytics tests: answers from a scripted list and records every request.

Usage: recording_server.py SCRIPT LOG [CERT KEY]

SCRIPT is a JSON array of answers, taken in turn by successive requests (the last one repeats):
  {"status": 200, "delay_ms": 0, "body": "text", "body_hex": "ff00", "size": 0, "chunked": false}
"body" is sent as UTF-8, "body_hex" as raw bytes, "size" as that many "x" bytes; "chunked" sends the body
in chunked transfer encoding instead of with a Content-Length.
LOG receives one JSON line per request: method, path, headers (a list of [name, value]) and the body as hex.
With CERT and KEY (PEM files) it speaks HTTPS. Listens on 127.0.0.1 at a port the system picks and prints
that port on the first line of stdout.
Ends when its stdin ends (the test process closed it or died) or on SIGTERM.
"""

import http.server
import json
import os
import ssl
import sys
import threading
import time


def main():
    script_path, log_path = sys.argv[1], sys.argv[2]
    with open(script_path, encoding="utf-8") as f:
        answers = json.load(f)
    state = {"next": 0}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            with lock:
                index = min(state["next"], len(answers) - 1)
                state["next"] += 1
                with open(log_path, "a", encoding="utf-8") as log:
                    log.write(json.dumps({
                        "method": self.command,
                        "path": self.path,
                        "headers": [[k, v] for k, v in self.headers.items()],
                        "body_hex": body.hex(),
                    }) + "\n")
            answer = answers[index]
            if answer.get("delay_ms", 0) > 0:
                time.sleep(answer["delay_ms"] / 1000.0)
            if "body_hex" in answer:
                payload = bytes.fromhex(answer["body_hex"])
            elif "size" in answer:
                payload = b"x" * answer["size"]
            else:
                payload = answer.get("body", "").encode("utf-8")
            status = answer.get("status", 200)
            try:
                self.send_response(status)
                self.send_header("Content-Type", "text/plain")
                if answer.get("chunked"):
                    self.send_header("Transfer-Encoding", "chunked")
                    self.end_headers()
                    for start in range(0, len(payload), 16384):
                        piece = payload[start:start + 16384]
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self.wfile.write(b"0\r\n\r\n")
                else:
                    # 1xx, 204 and 304 answers carry no body.
                    if status >= 200 and status not in (204, 304):
                        self.send_header("Content-Length", str(len(payload)))
                        self.end_headers()
                        self.wfile.write(payload)
                    else:
                        self.end_headers()
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass

        do_GET = handle_any
        do_POST = handle_any
        do_PUT = handle_any

    def watch_parent():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        # A client that refuses the certificate makes accept() fail; the server ignores that connection.
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
