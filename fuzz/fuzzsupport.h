#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The text of a fuzz input: after a UTF-16LE byte-order mark the raw code
// units, lone surrogates included, as the shared list carries text; UTF-8
// otherwise, which keeps seed files readable.
QString FuzzText(const uint8_t *data, size_t size);

// Points AppDir at a scratch folder whose two logs are /dev/null: parsers log
// a failure on many inputs, and millions of runs must not fill the disk.
void QuietLogs();

// A property that does not hold is a finding: say which and abort, so that
// libFuzzer keeps the input as a reproducer.
void Require(bool holds, const char *property);
