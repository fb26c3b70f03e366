// melditor: tosses FILES.BBS lists into a Quorvane 2.99 BBS's file bases.
#include "driver/program.h"
#include "host/native_host.h"

int main(int argc, char** argv) {
  NativeHost nativeHost(argc, argv);
  runProgram(nativeHost.host());
}
