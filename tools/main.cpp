// mldsample DESCRIPTION ROOT: lays out a sample BBS installation under ROOT and prints the
// environment settings that point MELDITOR at it.
#include <fstream>
#include <iostream>
#include <sstream>

#include "testkit/sample_tree.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mldsample DESCRIPTION-FILE ROOT-DIRECTORY\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "mldsample: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream description;
  description << in.rdbuf();
  SampleTreeResult result = buildSampleTree(description.str(), argv[2]);
  if (!result.ok) {
    std::cerr << "mldsample: " << result.error << "\n";
    return 1;
  }
  std::cout << "QUORVANE=" << result.quorvane << "\n";
  if (!result.mlddrives.empty()) std::cout << "MLDDRIVES=" << result.mlddrives << "\n";
  return 0;
}
