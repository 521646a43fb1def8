#!/usr/bin/python3
"""Replays P2P地震情報 messages from a file to a running p2p-standin, for demos.

The file holds one JSON object a line; lines starting with # are comments
(demo-sequence.jsonl and api-examples.jsonl beside this file are such files).
With --now every time in the messages moves by one amount, so that the first
message's reception time is the moment it is sent and the earthquake's times
stay where they were relative to it.

    p2p_replay.py --state-file STATE [--now] [--pace MS] FILE
"""

import argparse
import json
import re
import sys
import time
import urllib.request
from datetime import datetime, timedelta, timezone

JST = timezone(timedelta(hours=9))
TIME_TEXT = re.compile(r"^(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})(\.\d{1,3})?$")


def read_messages(path):
    messages = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            if not line.strip() or line.startswith("#"):
                continue
            try:
                message = json.loads(line)
            except ValueError as error:
                raise SystemExit("%s:%d: not JSON: %s" % (path, number, error))
            if not isinstance(message, dict):
                raise SystemExit("%s:%d: not a JSON object" % (path, number))
            messages.append(message)
    return messages


def parse_time(text):
    match = TIME_TEXT.match(text) if isinstance(text, str) else None
    if not match:
        return None
    moment = datetime.strptime(match.group(1), "%Y/%m/%d %H:%M:%S").replace(tzinfo=JST)
    fraction = match.group(2)
    return moment + timedelta(milliseconds=int(fraction[1:].ljust(3, "0"))) if fraction else moment


def shifted(value, delta):
    """value with every time text in it moved by delta, written as it was."""
    if isinstance(value, dict):
        return {key: shifted(item, delta) for key, item in value.items()}
    if isinstance(value, list):
        return [shifted(item, delta) for item in value]
    moment = parse_time(value)
    if moment is None:
        return value
    text = (moment + delta).strftime("%Y/%m/%d %H:%M:%S")
    if "." in value:
        text += ".%03d" % ((moment + delta).microsecond // 1000)
    return text


def send(control_port, messages):
    request = urllib.request.Request("http://127.0.0.1:%d/send" % control_port,
                                     data=json.dumps(messages, ensure_ascii=False).encode("utf-8"),
                                     method="POST", headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.load(answer)


def main(argv):
    parser = argparse.ArgumentParser(description="Replays feed messages to a local p2p-standin.")
    parser.add_argument("file", help="JSON objects, one a line; # starts a comment line")
    parser.add_argument("--state-file", help="the stand-in's state file (for its control port)")
    parser.add_argument("--control-port", type=int, help="the stand-in's control port")
    parser.add_argument("--now", action="store_true", help="move the times to now")
    parser.add_argument("--pace", type=int, default=1000,
                        help="milliseconds between two messages (default 1000)")
    options = parser.parse_args(argv)
    port = options.control_port
    if port is None:
        if not options.state_file:
            parser.error("--state-file or --control-port is needed")
        with open(options.state_file) as state:
            port = json.load(state)["control_port"]
    messages = read_messages(options.file)
    first = next((parse_time(m.get("time")) for m in messages if parse_time(m.get("time"))), None)
    delta = datetime.now(JST) - first if options.now and first else timedelta(0)
    for index, message in enumerate(messages):
        if index:
            time.sleep(options.pace / 1000.0)
        answer = send(port, [shifted(message, delta)])
        print("sent %s %s to %d client(s)" % (message.get("code"), message.get("id", "(new id)"),
                                               answer.get("clients", 0)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
