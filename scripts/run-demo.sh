#!/usr/bin/env bash
# The sample reports rendered through the default templates, as the output
# example would show them.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/tools/zentrel-cli/zentrel-cli
eew='0,20140413181612,7,1,20140413181702,20140413224802,20140413224902,福島県沖,289,37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,0001,98'
kmm='5,20140417210548,1,2.5,7,220325210154250083300003220325,0001'
echo "== EEW sample"
"$cli" render eew --record "$eew"
echo
echo "== KMM sample"
"$cli" render kmm --record "$kmm"
echo
