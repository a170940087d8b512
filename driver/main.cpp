// Program entry of pelmo.
#include "conversion.h"

int main(int argc, char *argv[]) {
  return run_conversion(argc, argv, stderr);
}
