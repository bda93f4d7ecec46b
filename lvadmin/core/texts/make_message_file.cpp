// make_message_file PATH: writes the built-in texts as the message source
// file (see BuiltinMessageFile) to PATH. The build runs it to put
// lvparam.dll beside lvadmin, so the program finds its message file
// wherever it is started from.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lvadmin/core/texts/message_texts.h"
#include "platform/store/atomic_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_message_file PATH\n");
    return 2;
  }
  if (!lv::store::WriteFileAtomically(argv[1], lv::core::BuiltinMessageFile(), 0644)) {
    std::fprintf(stderr, "make_message_file: cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  return 0;
}
