// melditor: tosses FILES.BBS lists into a Quorvane 2.99 BBS's file bases.
#include "driver/program.h"
#include "host/host_posix.h"

int main(int argc, char** argv) {
  PosixHost posixHost(argc, argv);
  runProgram(posixHost.host());
}
