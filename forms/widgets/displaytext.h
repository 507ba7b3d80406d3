#pragma once
// Archive names are bytes. The windows show them as UTF-8 when they are valid
// UTF-8 (names imported from this system's disks) and byte for byte as
// Latin-1 otherwise (names written by the game's tools); every decision is
// taken on the bytes themselves.

#include <QString>
#include <cstdint>
#include <string>

QString displayText(const std::string &bytes);
// Bytes for a name the user typed.
std::string typedBytes(const QString &text);
// A disk path from a file dialog, in the file system's encoding.
std::string diskPath(const QString &path);
// A size as the status bar gives it: "1 byte", "512 bytes", "56.7 MB", in
// the user's locale.
QString sizeText(std::uint64_t bytes);
