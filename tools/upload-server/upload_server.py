#!/usr/bin/env python3
"""A loopback HTTP server that takes the browser's upload posts.

It listens on 127.0.0.1 only, on the port given (0: a free one), and prints
"PORT <n>" on its first line of output once it accepts connections.

The path of the URL chooses the answer, so one server serves every case:

  /                  200
  /status/<code>     that HTTP status (401, 503, 500, 302, ...)
  /slow/<seconds>    200 after waiting that long
  /hang              reads the request and never answers
  /close             reads the request and closes the connection unanswered
  /seq/<a>,<b>,...   the n-th post to this path gets the n-th entry (the
                     last one repeats); an entry is a status, "close" or
                     "hang"

With --spool DIR every post is parsed with Python's own multipart parser
(the email package) and written to DIR as request-<n>.json before it is
answered: the path, the request headers, and each part's raw headers, form
name, file name and bytes (base64). Without --spool the bodies are read and
dropped (a sink for timing runs).

Try the upload by hand:
    python3 tools/upload-server/upload_server.py --port 8080 --spool /tmp/posts
and set the URL http://127.0.0.1:8080/ in the settings.
"""
import argparse
import base64
import email.parser
import http.server
import json
import os
import socketserver
import sys
import threading
import time

_lock = threading.Lock()
_counter = {"all": 0}
_per_path = {}


def _next_index(path):
    with _lock:
        _counter["all"] += 1
        n = _per_path.get(path, 0)
        _per_path[path] = n + 1
        return _counter["all"], n


def parse_multipart(content_type, body):
    """The parts of a multipart/form-data body, parsed by the email package."""
    message = email.parser.BytesParser().parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    result = {"multipart": message.is_multipart(),
              "defects": [type(d).__name__ for d in message.defects],
              "parts": []}
    if not message.is_multipart():
        return result
    for part in message.get_payload():
        data = part.get_payload(decode=True)
        if data is None:
            data = b""
        result["parts"].append({
            "headers": [[k, v] for k, v in part.items()],
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "defects": [type(d).__name__ for d in part.defects],
            "data": base64.b64encode(data).decode("ascii"),
        })
    return result


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    spool = None

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def _answer(self, status):
        payload = b"ok\n"
        self.send_response(status)
        if status == 401:
            self.send_header("WWW-Authenticate", 'Basic realm="upload"')
        if 300 <= status < 400:
            self.send_header("Location", "/moved")
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def _mode(self, path, nth):
        parts = [p for p in path.split("/") if p]
        if not parts:
            return "200"
        if parts[0] == "status" and len(parts) > 1:
            return parts[1]
        if parts[0] == "slow" and len(parts) > 1:
            return "slow:" + parts[1]
        if parts[0] in ("hang", "close"):
            return parts[0]
        if parts[0] == "seq" and len(parts) > 1:
            entries = parts[1].split(",")
            return entries[min(nth, len(entries) - 1)]
        return "200"

    def do_POST(self):
        length = self.headers.get("Content-Length")
        if length is None:
            self._answer(411)
            return
        body = self.rfile.read(int(length))
        index, nth = _next_index(self.path)
        mode = self._mode(self.path, nth)
        if self.spool:
            record = {"index": index, "path": self.path,
                      "headers": [[k, v] for k, v in self.headers.items()],
                      "mode": mode, "size": len(body)}
            record.update(parse_multipart(self.headers.get("Content-Type", ""), body))
            name = os.path.join(self.spool, "request-%06d.json" % index)
            with open(name + ".tmp", "w", encoding="utf-8") as f:
                json.dump(record, f)
            os.replace(name + ".tmp", name)
        if mode == "hang":
            time.sleep(3600)
            return
        if mode == "close":
            self.close_connection = True
            return
        if mode.startswith("slow:"):
            time.sleep(float(mode[5:]))
            mode = "200"
        self._answer(int(mode))

    def do_GET(self):
        self._answer(405)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--spool", help="write every post here as JSON")
    args = parser.parse_args()
    if args.spool:
        os.makedirs(args.spool, exist_ok=True)
    Handler.spool = args.spool
    server = Server(("127.0.0.1", args.port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
