#!/usr/bin/env python3
"""A client of the program's same-user service (docs/server.md), run as a second process.

Usage: dde_client.py SOCKET STEP...   Each step prints one line:
  line:TEXT     sends TEXT and a line end, prints the answer line
  exec:TEXT     sends EXECUTE with TEXT's UTF-8 length and the text, prints the answer line
  send:TEXT     sends TEXT as it stands (\\n in TEXT is a line end), prints "sent"
  read          prints the next answer line
  sleep:MS      waits, prints "slept"
  wait          reads a line from standard input, prints "go"
  fill:N        sends EXECUTE N and N spaces, prints the answer line
  big:N         sends a line of N bytes without its end and then the end, prints the answer
                or "closed"
A connection the program closes prints "closed" for each answer still awaited; one that cannot
be made prints "unreachable <errno name>" and ends with status 3.
"""
import errno
import socket
import sys
import time


def main():
    path, steps = sys.argv[1], sys.argv[2:]
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(20)
    try:
        s.connect(path)
    except OSError as e:
        print("unreachable", errno.errorcode.get(e.errno, str(e.errno)), flush=True)
        return 3
    f = s.makefile("rb")

    def answer():
        try:
            line = f.readline()
        except (ConnectionResetError, socket.timeout):
            return "closed"
        return line.decode("utf-8").rstrip("\n") if line.endswith(b"\n") else "closed"

    def send(data):
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    for step in steps:
        kind, _, arg = step.partition(":")
        if kind == "line":
            send(arg.encode("utf-8") + b"\n")
            print(answer(), flush=True)
        elif kind == "exec":
            text = arg.encode("utf-8")
            send(b"EXECUTE %d\n" % len(text) + text)
            print(answer(), flush=True)
        elif kind == "send":
            send(arg.replace("\\n", "\n").encode("utf-8"))
            print("sent", flush=True)
        elif kind == "read":
            print(answer(), flush=True)
        elif kind == "wait":
            sys.stdin.readline()
            print("go", flush=True)
        elif kind == "sleep":
            time.sleep(int(arg) / 1000)
            print("slept", flush=True)
        elif kind == "fill":
            send(b"EXECUTE %d\n" % int(arg) + b" " * int(arg))
            print(answer(), flush=True)
        elif kind == "big":
            send(b"x" * int(arg))
            send(b"\n")
            print(answer(), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
