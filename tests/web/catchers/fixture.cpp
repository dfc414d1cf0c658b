// The web build's compiler launcher (device/web/catchers.py) on a small program: the catch of
// caught() is inlined into outer(), and the exception passes through passesThrough(), whose only
// landing pad would destroy a string. Run, it prints "failed 1" and then 11.
#include <cstdio>
#include <stdexcept>
#include <string>

[[gnu::noinline]] void fails(int n) {
  if (n > 0) {
    throw std::runtime_error("failed " + std::to_string(n));
  }
}

[[gnu::noinline]] void passesThrough(int n) {
  const std::string kept(40, 'x');
  fails(n);
  std::puts(kept.c_str());
}

[[gnu::always_inline]] inline int caught(int n) {
  try {
    passesThrough(n);
    return 0;
  } catch (const std::runtime_error& e) {
    std::puts(e.what());
    return 1;
  }
}

[[gnu::noinline]] int outer(int n) { return caught(n) + 10; }

int main(int argc, char**) { std::printf("%d\n", outer(argc)); }
