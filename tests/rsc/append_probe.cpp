// A program that carries the lock form's resources appended to it (see CMakeLists.txt); it
// must still run.
int main() {
  return 0;
}
