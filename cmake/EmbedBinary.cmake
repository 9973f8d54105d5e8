# Writes a binary file into a C++ source as a byte array with its size.
# Usage: cmake -DIN=file -DOUT=File.cpp -DNAME=g_symbol -P EmbedBinary.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
set(out "// Generated at build time from ${IN}; edit nothing here.\n#include <cstddef>\n")
string(APPEND out "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}Size;\n")
string(APPEND out "const unsigned char ${NAME}[] = {\n${bytes}};\nconst std::size_t ${NAME}Size = ${size};\n")
file(WRITE ${OUT} "${out}")
