#!/usr/bin/env python3
"""A small ICY/HTTP stream server for tests and demos, on loopback.

It serves generated MP3/AAC/Ogg sound with ICY metadata (chosen interval, raw
texts byte for byte, changes scripted by byte offset or time), playlists, HTTP
errors, dropped and silent connections, stalls and throttled rates, and logs
every request as one JSON line.

    icyserver.py --config routes.json [--port 0] [--log requests.jsonl] [--workdir DIR]

It prints "PORT <n>" once it listens and its sounds are made. Sounds are made
with ffmpeg into the work folder, where a later run with the same folder finds
them again. The configuration:

{
  "sounds": {"tone": {"codec": "mp3", "tone": 1000, "seconds": 10, "bitrate": "128k",
                      "amplitude": 0.5, "rate": 44100, "channels": 2,
                      "expr": "optional aevalsrc expression in place of the tone",
                      "layout": "optional ffmpeg channel layout, e.g. 5.1 or 7.1",
                      "tone_channels": [2], "quality": 3}},
  "routes": {
    "/live": {"type": "stream", "sound": "tone", "content_type": "audio/mpeg",
              "metaint": 8192, "metaint_header": "icy-metaint", "icy_br": 128,
              "status_line": "HTTP/1.0 200 OK",
              "rate": 16000, "burst": 65536, "loop": true, "limit_bytes": 0,
              "drop_after": 0, "stall": {"after": 100000, "seconds": 3},
              "metadata": [{"at_byte": 0, "text": "StreamTitle='A';"},
                           {"at_seconds": 5, "hex": "53747265616d5469746c653d27e927"}],
              "metadata_cycle": [{"text": "StreamTitle='a';"}, {"text": "StreamTitle='b';"}],
              "headers": {"icy-name": "Test"}},
    "/list.pls": {"type": "body", "content_type": "audio/x-scpls",
                  "body": "[playlist]\\nFile1={base}/live\\n"},
    "/gone": {"type": "status", "code": 404},
    "/drop": {"type": "drop"},
    "/silent": {"type": "silent"}
  }
}

"tone_channels" (default: all) are the channels that carry the tone, the
others are silent. "quality" asks for the codec's variable quality in place of
the bit rate (Vorbis takes no bit rate at 192 kHz).

A stream's "sound" may also be a list of sound names: their bytes are sent one
after the other (sounds of other rates or channel counts make a stream that
changes format).

Metadata texts and bodies are JSON strings whose characters U+0000..U+00FF are
the bytes ("text", "body"), or hexadecimal ("hex"). Header values are sent as
UTF-8. GET /_log answers the
request log as JSON.
"""

import argparse
import json
import os
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

# The exit status when the asked port cannot be had.
PORT_TAKEN = 3

LOG_LOCK = threading.Lock()
LOG = []


def made_before(path, recipe):
    try:
        with open(path + ".recipe") as f:
            return f.read() == recipe and os.path.isfile(path)
    except OSError:
        return False


def make_sound(workdir, name, sound):
    codec = sound.get("codec", "mp3")
    ext, args = {
        "mp3": ("mp3", ["-c:a", "libmp3lame", "-id3v2_version", "0", "-write_xing", "0", "-f", "mp3"]),
        "aac": ("aac", ["-c:a", "aac", "-f", "adts"]),
        "ogg": ("ogg", ["-c:a", "libvorbis", "-f", "ogg"]),
    }[codec]
    path = os.path.join(workdir, "%s.%s" % (name, ext))
    # A work folder kept from run to run (the demo's) spares the encoding: a
    # sound is made again only when its description changed. The recipe is
    # written after the sound is complete, so an interrupted run makes it anew.
    recipe = json.dumps(sound, sort_keys=True)
    if made_before(path, recipe):
        with open(path, "rb") as f:
            return f.read()
    tone = sound.get("tone", 1000)
    seconds = sound.get("seconds", 10)
    amplitude = sound.get("amplitude", 0.5)
    rate = sound.get("rate", 44100)
    channels = sound.get("channels", 2)
    # "expr" gives an aevalsrc expression of its own (the demo's music).
    wave = (sound.get("expr") or "%s*sin(2*PI*%s*t)" % (amplitude, tone)).replace(",", "\\,")
    toned = sound.get("tone_channels", range(channels))
    exprs = "|".join(wave if c in toned else "0" for c in range(channels))
    source = "aevalsrc=exprs=%s:s=%s:d=%s" % (exprs, rate, seconds)
    if "layout" in sound:
        source += ":c=" + sound["layout"]
    if "quality" in sound:
        size = ["-q:a", str(sound["quality"])]
    else:
        size = ["-b:a", sound.get("bitrate", "128k")]
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source,
           "-ar", str(rate)] + size + args + [path + ".part"]
    subprocess.run(cmd, check=True)
    os.replace(path + ".part", path)
    with open(path + ".recipe", "w") as f:
        f.write(recipe)
    with open(path, "rb") as f:
        return f.read()


def meta_bytes(entry):
    if "hex" in entry:
        return bytes.fromhex(entry["hex"])
    return entry.get("text", "").encode("latin-1")


def icy_block(text):
    if not text:
        return b"\x00"
    blocks = (len(text) + 15) // 16
    return bytes([blocks]) + text + b"\x00" * (blocks * 16 - len(text))


class Handler(socketserver.BaseRequestHandler):
    def read_request(self):
        data = b""
        self.request.settimeout(10)
        while b"\r\n\r\n" not in data and len(data) < 65536:
            chunk = self.request.recv(4096)
            if not chunk:
                return None
            data += chunk
        head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
        lines = head.split("\r\n")
        parts = lines[0].split(" ")
        if len(parts) < 2:
            return None
        headers = {}
        for line in lines[1:]:
            if ":" in line:
                k, v = line.split(":", 1)
                headers[k.strip().lower()] = v.strip()
        path = parts[1]
        if "://" in path:  # absolute form, as proxies send it
            rest = path.split("://", 1)[1]
            path = "/" + rest.split("/", 1)[1] if "/" in rest else "/"
        return parts[0], path, headers

    def send(self, data):
        self.request.sendall(data)

    def respond(self, status_line, headers, body=b""):
        # Header text goes out as UTF-8 bytes, as ICY servers send station names.
        head = status_line + "\r\n" + "".join("%s: %s\r\n" % kv for kv in headers.items()) + "\r\n"
        self.send(head.encode("utf-8") + body)

    def handle(self):
        try:
            req = self.read_request()
        except OSError:
            return
        if req is None:
            return
        method, path, headers = req
        server = self.server
        if path == "/_log":
            with LOG_LOCK:
                body = json.dumps(LOG).encode()
            self.respond("HTTP/1.0 200 OK", {"Content-Type": "application/json",
                                              "Content-Length": str(len(body))}, body)
            return
        route = server.routes.get(path.split("?", 1)[0])
        entry = {"time": time.time(), "method": method, "path": path,
                 "user_agent": headers.get("user-agent", ""), "headers": headers,
                 "peer": self.client_address[0]}
        with LOG_LOCK:
            LOG.append(entry)
            if server.log_path:
                with open(server.log_path, "a") as f:
                    f.write(json.dumps(entry) + "\n")
        try:
            if route is None:
                self.respond("HTTP/1.0 404 Not Found", {"Content-Type": "text/plain"}, b"not found")
                return
            kind = route.get("type", "stream")
            if kind == "status":
                body = route.get("body", "error").encode()
                self.respond("HTTP/1.0 %d %s" % (route["code"], route.get("reason", "Error")),
                             {"Content-Type": "text/html", "Content-Length": str(len(body))}, body)
            elif kind == "body":
                body = route.get("body", "").replace("{base}", server.base).encode("latin-1")
                self.respond(route.get("status_line", "HTTP/1.0 200 OK"),
                             {"Content-Type": route.get("content_type", "text/plain"),
                              "Content-Length": str(len(body))}, body)
            elif kind == "redirect":
                self.respond("HTTP/1.0 302 Found",
                             {"Location": route["location"].replace("{base}", server.base)})
            elif kind == "drop":
                self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            elif kind == "silent":
                time.sleep(route.get("seconds", 30))
            else:
                self.stream(route, headers)
        except OSError:
            pass

    def stream(self, route, request_headers):
        names = route["sound"] if isinstance(route["sound"], list) else [route["sound"]]
        sound = b"".join(self.server.sounds[name] for name in names)
        metaint = int(route.get("metaint", 0)) if request_headers.get("icy-metadata") == "1" else 0
        hdr = {"Content-Type": route.get("content_type", "audio/mpeg")}
        if route.get("icy_br"):
            hdr["icy-br"] = str(route["icy_br"])
        if metaint:
            hdr[route.get("metaint_header", "icy-metaint")] = str(metaint)
        hdr.update(route.get("headers", {}))
        self.respond(route.get("status_line", "HTTP/1.0 200 OK"), hdr)
        rate = float(route.get("rate", 0))
        burst = int(route.get("burst", 0))
        limit = int(route.get("limit_bytes", 0)) or (None if route.get("loop", True) else len(sound))
        drop_after = int(route.get("drop_after", 0))
        stall = route.get("stall")
        metadata = route.get("metadata", [])
        start = time.time()
        sent = 0          # audio bytes
        last_text = None
        pos = 0
        stalled = False
        chunk = 1024
        while limit is None or sent < limit:
            if drop_after and sent >= drop_after:
                self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
                return
            if stall and not stalled and sent >= stall["after"]:
                stalled = True
                time.sleep(stall["seconds"])
                start += stall["seconds"]
            n = chunk
            if metaint:
                n = min(n, metaint - sent % metaint)
            if limit is not None:
                n = min(n, limit - sent)
            if stall and not stalled:
                n = min(n, max(1, stall["after"] - sent))
            out = b""
            while len(out) < n:
                piece = sound[pos:pos + n - len(out)]
                out += piece
                pos = (pos + len(piece)) % len(sound)
            self.send(out)
            sent += n
            if metaint and sent % metaint == 0:
                elapsed = time.time() - start
                text = b""
                for m in metadata:
                    if ("at_byte" in m and m["at_byte"] <= sent) or \
                       ("at_seconds" in m and m["at_seconds"] <= elapsed) or \
                       ("at_byte" not in m and "at_seconds" not in m):
                        text = meta_bytes(m)
                cycle = route.get("metadata_cycle")
                if cycle:  # a new text in every block, round and round
                    text = meta_bytes(cycle[(sent // metaint) % len(cycle)])
                if text != last_text or route.get("repeat_metadata"):
                    self.send(icy_block(text))
                    last_text = text
                else:
                    self.send(b"\x00")
            if rate > 0 and sent > burst:
                due = start + (sent - burst) / rate
                delay = due - time.time()
                if delay > 0:
                    time.sleep(delay)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--config", required=True)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--log")
    ap.add_argument("--workdir")
    a = ap.parse_args()
    with open(a.config) as f:
        config = json.load(f)
    workdir = a.workdir or tempfile.mkdtemp(prefix="icyserver-")
    # The port is held before the sounds are made, so a chosen port cannot be
    # taken meanwhile; requests wait in the backlog until "PORT" is printed.
    try:
        server = Server(("127.0.0.1", a.port), Handler)
    except OSError as error:
        print("cannot listen on 127.0.0.1:%d: %s" % (a.port, error.strerror), file=sys.stderr)
        return PORT_TAKEN
    sounds = {name: make_sound(workdir, name, sound) for name, sound in config.get("sounds", {}).items()}
    server.routes = config.get("routes", {})
    server.sounds = sounds
    server.log_path = a.log
    server.base = "http://127.0.0.1:%d" % server.server_address[1]
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
