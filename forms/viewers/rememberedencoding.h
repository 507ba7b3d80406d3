#pragma once
// The text viewers' Encoding (a code table of the MSG viewers among them),
// kept in the user's settings between runs, beside the recent archives.

#include "viewers/textencoding.h"

class RememberedEncoding
{
public:
    // The choice of an earlier run; Levaja when none is kept or the kept name
    // is no encoding this program knows.
    crateview::TextEncoding encoding() const;
    void keep(crateview::TextEncoding encoding) const;
};
