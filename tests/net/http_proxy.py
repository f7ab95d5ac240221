"""A small HTTP proxy on 127.0.0.1 for the tests of the FTP session.

--mode tunnel: answers CONNECT host:port by relaying to it; any other
request gets 405. --mode refuse: answers every request with 502.
--mode portal: answers every request, CONNECT too, with 200 and an HTML
page, as a captive portal does. Each request's head is appended to --log;
the port it listens on is written to --port-file.
"""
import argparse
import os
import socket
import sys
import threading


def relay(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(client, mode, log, lock):
    head = b""
    while b"\r\n\r\n" not in head:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        head += data
    head, rest = head.split(b"\r\n\r\n", 1)
    with lock:
        log.write(head.decode("latin-1") + "\n\n")
        log.flush()
    first = head.split(b"\r\n", 1)[0].split(b" ")
    if mode == "refuse":
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    elif mode == "portal":
        page = b"<html><body>Please log in to use this network.</body></html>"
        client.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                       + str(len(page)).encode() + b"\r\n\r\n" + page)
    elif first[0] == b"CONNECT" and len(first) >= 2:
        host, _, port = first[1].decode().rpartition(":")
        try:
            upstream = socket.create_connection((host, int(port)))
        except OSError:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\n\r\n")
            client.close()
            return
        client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        if rest:
            upstream.sendall(rest)
        threading.Thread(target=relay, args=(upstream, client), daemon=True).start()
        relay(client, upstream)
    else:
        client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
    client.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--mode", choices=["tunnel", "refuse", "portal"], required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    log = open(args.log, "a", encoding="latin-1")
    lock = threading.Lock()
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(tmp, args.port_file)
    while True:
        client, _ = server.accept()
        threading.Thread(target=serve, args=(client, args.mode, log, lock), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
