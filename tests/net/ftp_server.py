"""A real FTP server on 127.0.0.1 for the tests of the FTP session.

It serves --root to one account, binds a free port and writes it to
--port-file once it listens, and logs every command it receives (the
password masked) to --log, one line each. --throttle limits the data
connection to that many bytes per second in both directions.
--size-reply names a file: while it exists, every SIZE is answered with
its text as written. --silent-quit leaves QUIT unanswered.
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--size-reply", default="")
    parser.add_argument("--silent-quit", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    log = open(args.log, "a", buffering=1, encoding="utf-8", errors="backslashreplace")

    class LoggingHandler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            shown = "PASS ***" if cmd == "PASS" else line
            log.write(shown + "\n")
            super().pre_process_command(line, cmd, arg)

        def ftp_SIZE(self, path):
            if args.size_reply and os.path.exists(args.size_reply):
                with open(args.size_reply, "rb") as f:
                    self.push(f.read().decode("latin-1"))
                return
            return super().ftp_SIZE(path)

        def ftp_QUIT(self, line):
            if not args.silent_quit:
                return super().ftp_QUIT(line)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    LoggingHandler.authorizer = authorizer
    LoggingHandler.banner = "test server ready"
    LoggingHandler.auth_failed_timeout = 0.1
    LoggingHandler.passive_ports = None
    if args.throttle > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        # Small chunks, so a short listing is slowed too (a whole 64 kB chunk goes out before any pause).
        dtp.ac_out_buffer_size = max(1024, args.throttle // 20)
        LoggingHandler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", 0), LoggingHandler)
    port = server.socket.getsockname()[1]
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.rename(tmp, args.port_file)
    server.serve_forever(timeout=0.5, handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
