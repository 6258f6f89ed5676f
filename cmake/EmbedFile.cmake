# Run with -DIN=<file> -DOUT=<cpp> -DKEY=<resource name> -DSYM=<C identifier>.
# Writes a C++ source that registers the file's bytes under KEY.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${KEY}; do not edit.\n#include \"resources/Resources.h\"\nnamespace {\nconst unsigned char ${SYM}[] = {\n${bytes}0x00};\nconst qorv::res::Registrar reg_${SYM}(\"${KEY}\", ${SYM}, ${size});\n}\n")
