#!/usr/bin/python3
"""Two network namespaces joined by a delay line, for measuring at a distance.

The kernel here has no netem, so the distance is made in user space: a TUN
device in each namespace, and this process between them holding every packet
for a fixed time in each direction before it passes it on. Packets keep their
order; nothing is dropped or rate-limited.

    delay_line.py forward NEAR FAR --delay-ms 50   the forwarder (as root; until SIGTERM)
    delay_line.py listen HOST PORT COUNT           accepts COUNT connections
    delay_line.py connect-time HOST PORT COUNT     TCP connects: medians of the time
                                                   taken and of the kernel's RTT

The namespaces must exist (ip netns add); `forward` makes the devices, gives
NEAR NEAR_ADDRESS and FAR FAR_ADDRESS, prints "ready" and forwards. Distance
does all of it as a context manager and removes it again.
"""

import argparse
import collections
import ctypes
import fcntl
import os
import select
import signal
import socket
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.abspath(__file__)
PYTHON = "/usr/bin/python3"

NEAR_ADDRESS = "10.203.0.1"
FAR_ADDRESS = "10.203.0.2"
DEVICE = "dl0"

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
CLONE_NEWNET = 0x40000000


def enter_namespace(path):
    libc = ctypes.CDLL(None, use_errno=True)
    with open(path) as ns:
        if libc.setns(ns.fileno(), CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns %s" % path)


def tun_in(namespace):
    """A TUN device named DEVICE inside the namespace; it lives while the descriptor is open."""
    enter_namespace("/run/netns/%s" % namespace)
    fd = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", DEVICE.encode(), IFF_TUN | IFF_NO_PI))
    return fd


def configure(namespace, address, peer):
    for args in (["link", "set", "lo", "up"],
                 ["addr", "add", address, "peer", peer, "dev", DEVICE],
                 ["link", "set", DEVICE, "up"]):
        subprocess.run(["ip", "-n", namespace] + args, check=True)


def realtime():
    """The line is the network, not a program competing for the processor: it
    runs before the programs it carries, so a busy machine does not lengthen it."""
    try:
        os.sched_setscheduler(0, os.SCHED_FIFO, os.sched_param(20))
        return True
    except (OSError, AttributeError):
        return False


def forward(near_fd, far_fd, delay):
    """Moves packets both ways, each delay seconds after it arrived, in order."""
    waiting = {near_fd: collections.deque(), far_fd: collections.deque()}  # by source
    other = {near_fd: far_fd, far_fd: near_fd}
    while True:
        now = time.monotonic()
        for source, queue in waiting.items():
            while queue and queue[0][0] <= now:
                try:
                    os.write(other[source], queue.popleft()[1])
                except OSError:
                    pass  # the far side's device refused it: a lost packet
        due = [q[0][0] for q in waiting.values() if q]
        timeout = max(0.0, min(due) - now) if due else None
        readable, _, _ = select.select([near_fd, far_fd], [], [], timeout)
        arrived = time.monotonic()
        for fd in readable:
            waiting[fd].append((arrived + delay, os.read(fd, 65536)))


def run_forwarder(options):
    home = os.open("/proc/self/ns/net", os.O_RDONLY)
    near_fd = tun_in(options.near)
    far_fd = tun_in(options.far)
    ctypes.CDLL(None).setns(home, CLONE_NEWNET)
    configure(options.near, NEAR_ADDRESS, FAR_ADDRESS)
    configure(options.far, FAR_ADDRESS, NEAR_ADDRESS)
    precise = realtime()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("ready%s" % ("" if precise else " (not real-time)"), flush=True)
    forward(near_fd, far_fd, options.delay_ms / 1000.0)


def listen(host, port, count):
    with socket.create_server((host, port)) as server:
        print("listening", flush=True)
        server.settimeout(30)
        for _ in range(count):
            server.accept()[0].close()


def connect_times(host, port, count):
    """(milliseconds each connect took, the kernel's RTT estimate of each in ms).
    The first includes how long this process waited for the processor; the
    second is the line's alone."""
    taken, kernel = [], []
    for _ in range(count):
        start = time.monotonic()
        with socket.create_connection((host, port), timeout=10) as sock:
            taken.append((time.monotonic() - start) * 1000)
            info = sock.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 104)
            kernel.append(struct.unpack_from("I", info, 68)[0] / 1000.0)  # tcpi_rtt, µs
        time.sleep(0.02)
    return taken, kernel


class Distance:
    """Two namespaces of this process's own, NEAR and FAR, and the line between
    them; everything is removed again on leaving (also after an exception)."""

    def __init__(self, one_way_ms=50.0):
        self.one_way_ms = one_way_ms
        self.near = "zentrel-near-%d" % os.getpid()
        self.far = "zentrel-far-%d" % os.getpid()
        self.near_address = NEAR_ADDRESS
        self.far_address = FAR_ADDRESS
        self.forwarder = None

    def run_in(self, side):
        """The prefix that runs a command in the namespace side ("near" or "far")."""
        return ["ip", "netns", "exec", self.near if side == "near" else self.far]

    def __enter__(self):
        try:
            for name in (self.near, self.far):
                subprocess.run(["ip", "netns", "add", name], check=True)
            self.forwarder = subprocess.Popen(
                [PYTHON, HERE, "forward", self.near, self.far, "--delay-ms", str(self.one_way_ms)],
                stdout=subprocess.PIPE, text=True)
            if not self.forwarder.stdout.readline().startswith("ready"):
                raise RuntimeError("the delay line did not start")
        except BaseException:
            self.__exit__()
            raise
        return self

    def check(self, count=10):
        """(median connect time, median kernel RTT), in ms, of count TCP connects
        from NEAR to FAR: each about one round trip."""
        listener = subprocess.Popen(self.run_in("far") + [PYTHON, HERE, "listen", self.far_address,
                                                          "7000", str(count)],
                                    stdout=subprocess.PIPE, text=True)
        try:
            listener.stdout.readline()
            out = subprocess.run(self.run_in("near") + [PYTHON, HERE, "connect-time",
                                                        self.far_address, "7000", str(count)],
                                 check=True, capture_output=True, text=True).stdout
            return tuple(float(x) for x in out.split())
        finally:
            listener.wait(30)

    def __exit__(self, *exc):
        for name in (self.near, self.far):
            # Whatever still runs in them (after a failure) is ours to end.
            pids = subprocess.run(["ip", "netns", "pids", name], capture_output=True,
                                  text=True).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (OSError, ValueError):
                    pass
        if self.forwarder is not None and self.forwarder.poll() is None:
            self.forwarder.terminate()
            self.forwarder.wait(10)
        for name in (self.near, self.far):
            subprocess.run(["ip", "netns", "del", name], stderr=subprocess.DEVNULL)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    fwd = commands.add_parser("forward")
    fwd.add_argument("near")
    fwd.add_argument("far")
    fwd.add_argument("--delay-ms", type=float, default=50.0)
    for name in ("listen", "connect-time"):
        probe = commands.add_parser(name)
        probe.add_argument("host")
        probe.add_argument("port", type=int)
        probe.add_argument("count", type=int)
    options = parser.parse_args(argv)
    if options.command == "forward":
        run_forwarder(options)
    elif options.command == "listen":
        listen(options.host, options.port, options.count)
    else:
        taken, kernel = connect_times(options.host, options.port, options.count)
        print("%.1f %.1f" % (statistics.median(taken), statistics.median(kernel)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
