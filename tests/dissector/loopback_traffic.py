#!/usr/bin/env python3
"""Loopback traffic for the dissector's test: every message file given is sent
over one TCP connection on 127.0.0.1 in pieces of random size, each answered
by the receiver with the reply file, then every message once more as a UDP
datagram. Bounded: one connection, one answer a message, a timeout on every
socket call and on the whole run.

Stopgap: the dissector's test uses this until the shared traffic generator
of the inspector's capture tests is in the tree; switching is a change of
tests/dissector/run.sh's capture_traffic alone.

    loopback_traffic.py PORT CLIENT_PORT SEED REPLY MESSAGE...

The sender's TCP and UDP sockets are bound to CLIENT_PORT, so that the
capture holds no port that the caller did not choose.
"""
import random
import socket
import sys
import threading
import time

TIMEOUT = 10.0  # seconds, for any one socket call
DEADLINE = 60.0  # seconds, for the whole run
MAX_PIECE = 300  # bytes


def read_message(sock, pending):
    """Reads up to the next NUL; returns the message and what follows it."""
    while b"\0" not in pending:
        data = sock.recv(65536)
        if not data:
            raise ConnectionError("connection closed inside a message")
        pending += data
    end = pending.index(b"\0") + 1
    return pending[:end], pending[end:]


def send_in_pieces(sock, data, rng):
    i = 0
    while i < len(data):
        n = rng.randint(1, MAX_PIECE)
        sock.sendall(data[i:i + n])
        i += n
        time.sleep(0.001)  # each piece its own segment


def receiver(server, reply, count, rng, errors):
    try:
        conn, _ = server.accept()
        conn.settimeout(TIMEOUT)
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        pending = b""
        for _ in range(count):
            _, pending = read_message(conn, pending)
            send_in_pieces(conn, reply, rng)
        conn.close()
    except Exception as e:  # reported by the sender's side
        errors.append(e)


def main():
    port, client_port, seed = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    reply_file, files = sys.argv[4], sys.argv[5:]
    start = time.monotonic()
    messages = [open(f, "rb").read() for f in files]
    reply = open(reply_file, "rb").read()
    rng = random.Random(seed)

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    server.settimeout(TIMEOUT)
    errors = []
    thread = threading.Thread(target=receiver,
                              args=(server, reply, len(messages), random.Random(seed + 1), errors))
    thread.start()

    client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    client.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    client.bind(("127.0.0.1", client_port))
    client.settimeout(TIMEOUT)
    client.connect(("127.0.0.1", port))
    client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    pending = b""
    for message in messages:
        if time.monotonic() - start > DEADLINE:
            raise TimeoutError("the run took longer than %d s" % DEADLINE)
        send_in_pieces(client, message, rng)
        _, pending = read_message(client, pending)
    client.close()
    thread.join(TIMEOUT)
    server.close()
    if errors:
        raise errors[0]

    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", client_port))
    for message in messages:
        udp.sendto(message, ("127.0.0.1", port))
        time.sleep(0.001)
    udp.close()
    print("sent %d messages over TCP (each answered) and as UDP datagrams to port %d"
          % (len(messages), port))


if __name__ == "__main__":
    main()
