// mldfix: mends a Quorvane 2.99 BBS's file bases between tosses (mldfix reindex).
#include "fix/reindex_command.h"
#include "host/native_host.h"

int main(int argc, char** argv) {
  NativeHost nativeHost(argc, argv);
  Host& host = nativeHost.host();
  int code = runFixProgram(host);
  host.console.flush();
  return code;
}
