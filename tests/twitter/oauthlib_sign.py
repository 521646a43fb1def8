#!/usr/bin/python3
"""Signs requests with oauthlib for comparison with our own signer.

Reads a JSON list of cases on stdin (method, url, consumer_key, consumer_secret,
token, token_secret, callback, verifier, status, nonce, timestamp; empty texts
count as absent) and prints a JSON list of {base_string, signature}, the
signature percent-encoded as it stands in the Authorization header.
"""
import json
import sys
import urllib.parse

from oauthlib.oauth1 import Client
from oauthlib.oauth1.rfc5849 import signature, utils


def sign(case):
    client = Client(case["consumer_key"],
                    client_secret=case["consumer_secret"],
                    resource_owner_key=case["token"] or None,
                    resource_owner_secret=case["token_secret"] or None,
                    callback_uri=case["callback"] or None,
                    verifier=case["verifier"] or None,
                    nonce=case["nonce"], timestamp=case["timestamp"])
    headers = {}
    body = None
    if case["status"]:
        headers["Content-Type"] = "application/x-www-form-urlencoded"
        body = "status=" + urllib.parse.quote(case["status"].encode("utf-8"), safe="")
    _, signed_headers, _ = client.sign(case["url"], case["method"], body, headers)
    params = signature.collect_parameters(body=body or "", headers=signed_headers)
    base = signature.signature_base_string(case["method"], signature.base_string_uri(case["url"]),
                                           signature.normalize_parameters(params))
    oauth = dict(utils.parse_authorization_header(signed_headers["Authorization"]))
    return {"base_string": base, "signature": oauth["oauth_signature"]}


json.dump([sign(case) for case in json.load(sys.stdin)], sys.stdout)
