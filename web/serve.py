#!/usr/bin/env python3
"""Serves the web page's folder with the headers it needs.

    serve.py DIR [--port N] [--bind ADDR] [--cert FILE --key FILE]

The game runs threads, which need SharedArrayBuffer, which a browser gives only to a page that is
cross-origin isolated: every response carries Cross-Origin-Opener-Policy: same-origin and
Cross-Origin-Embedder-Policy: require-corp. With --cert and --key it speaks HTTPS (a phone's sensors
and camera need a secure context). Prints "serving URL" once it listens.
"""
import argparse
import functools
import http.server
import socketserver
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.js': 'text/javascript',
        '.webmanifest': 'application/manifest+json',
        '.data': 'application/octet-stream',
        '.json': 'application/json',
    }

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cross-Origin-Resource-Policy', 'same-origin')
        # The service worker keeps the files for offline play; the server always answers afresh.
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    verbose = False


def main():
    p = argparse.ArgumentParser()
    p.add_argument('dir')
    p.add_argument('--port', type=int, default=8022)
    p.add_argument('--bind', default='127.0.0.1')
    p.add_argument('--cert')
    p.add_argument('--key')
    p.add_argument('--verbose', action='store_true')
    a = p.parse_args()
    server = Server((a.bind, a.port), functools.partial(Handler, directory=a.dir))
    server.verbose = a.verbose
    scheme = 'http'
    if a.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(a.cert, a.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
        scheme = 'https'
    host, port = server.server_address[:2]
    print(f'serving {scheme}://{host}:{port}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
