// Null far pointers: a service asked to write through one must not write into 0000:0000, where
// the interrupt vectors are; it does nothing there and says so in its trace entry.
#include "fixture.h"
#include "raw_call.h"
#include "scribant/errors.h"
#include "tests/scribant_test_forms.h"

namespace scribant_test {
namespace {

class NullPointers : public EnvironmentTest {
 protected:
  // The vector table and the BIOS data area after it.
  std::vector<std::uint8_t> lowMemory() const {
    const auto b = m.memory().bytes(machine::linearOf(0, 0), 0x500);
    return {b.begin(), b.end()};
  }
};

TEST_F(NullPointers, NoServiceWritesThroughANullPointer) {
  ASSERT_NE(open(TEST_FORMS_RSC), 0);
  const WORD window = show(Panel_FRM);
  // What the pointers that are not null point to: bytes 0x10 (a rectangle of 16,16 16x16, a
  // pattern, an event, text), NUL-ended.
  const machine::FarAddr scratch(0x5000, 0);
  const auto fillScratch = [&] {
    auto b = m.memory().bytes(scratch.linear(), 0x1000);
    std::fill(b.begin(), b.end() - 16, std::uint8_t{0x10});
    std::fill(b.end() - 16, b.end(), std::uint8_t{0});
  };
  const auto before = lowMemory();
  // Each pointer argument null in turn; the other arguments first 0, then naming the shown form
  // and its first control, so that the services get past "no such window" to their work.
  for (const std::uint32_t first : {std::uint32_t{0}, std::uint32_t{window}}) {
    for (const gate::ServiceSignature& s : gate::kServiceTable) {
      if (s.number == 1) {
        continue;  // PADTERMINATE: the program stays initialised for the calls after it
      }
      for (std::size_t null = 0; null < s.argCount; ++null) {
        if (s.args[null] != gate::ArgKind::FarPointer) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << s.name << " with " << s.argName(null) << " null");
        std::vector<std::uint32_t> args;
        for (std::size_t i = 0; i < s.argCount; ++i) {
          if (s.args[i] == gate::ArgKind::FarPointer) {
            args.push_back(i == null ? 0 : rawPointer(scratch));
          } else {
            args.push_back(i == 0 ? first : 1);
          }
        }
        fillScratch();
        env->setPattern({{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}});
        EXPECT_NO_THROW(rawCall(m, *env, s, args));
        ASSERT_EQ(lowMemory(), before) << env->trace().entries().back().line();
      }
    }
  }
}

TEST_F(NullPointers, TheOutPointerServicesSayTheyWroteNothing) {
  program([] {
    WINGETPATTERN(nullptr);
    machine::Local<RECTANGLETYPE> r(RECTANGLETYPE{{1, 2}, {3, 4}});
    RCTGETFRAMESRECTANGLE(1, r.far(), nullptr);
    machine::Local<WORD> error(0);
    EVTGETEVENT(nullptr, error.far());
    EXPECT_EQ(error, scribant::errors::kBadArgument);
  });
  for (const char* service : {"WINGETPATTERN", "RCTGETFRAMESRECTANGLE"}) {
    ASSERT_EQ(env->trace().count(service), 1U);
    EXPECT_TRUE(env->trace().of(service)[0]->hasNote("null"))
        << env->trace().of(service)[0]->line();
  }
}

}  // namespace
}  // namespace scribant_test
