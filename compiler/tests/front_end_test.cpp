// Pass 0 and the loop pass: source text to marked statement-list entries.
#include <gtest/gtest.h>

#include "compiler/compiler.h"

namespace {

using Entries = std::vector<std::string>;

// Compiler is global, so it is reset before each source or entries of the previous case would
// remain. The checks are EXPECT because ASSERT cannot be used in a function that returns a value;
// after a failure the entries read so far are still returned.
Entries Read(const std::string& source, bool loops = true) {
  ResetCompiler();
  EXPECT_TRUE(ReadSource(source)) << Compiler.Message;
  if (loops) {
    EXPECT_TRUE(RunLoopPass()) << Compiler.Message;
  }
  return Compiler.Statements;
}

// Blanks outside quotes are dropped and letters become lower case, even inside quotes. A leading
// "$" marks an assignment only when it ends its line: in "a=1:b=2" just the second piece gets it.
// Any line that begins with "rem" is a comment, so remainder=1 yields no entry.
TEST(FrontEndTest, CleansAndMarksLines) {
  struct Case {
    const char* source;
    Entries entries;
  } cases[] = {
      {"A = 5", {"$a=5"}},
      {"a=5;note", {"$a=5;note"}},  // ";" inside a line is kept
      {"rem x\n' x\n/ x\n; x\nremainder=1\n   rem indented\n\n  \n", {}},
      {".loop\n#other", {"#loop", "#other"}},
      {"a=1:b=2:cls", {"a=1", "b=2", "cls"}},
      {"a=1:b=2\r\n", {"a=1", "$b=2"}},
      {"loadlevel \"My File.dat\"", {"loadlevel\"my file.dat\""}},
      {"a=1{\n}", {"$a=1{", "}"}},  // braces mean nothing
      {"let x=1", {"$letx=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Read(c.source), c.entries);
  }
}

// ">" marks the pieces of a condition, and each "+" in front stands for one enclosing if. In the
// nested one-line case c=3 is inside two ifs and becomes "++c=3". An if line without then opens a
// block: ">then" is added for it, and endif is written one level further out than the body it
// closes.
TEST(FrontEndTest, CutsIfLinesIntoPieces) {
  struct Case {
    const char* source;
    Entries entries;
  } cases[] = {
      {"if a=1 then b=2", {">ifa=1", ">then", "+b=2"}},
      {"if a=1 then b=2:c=3", {">ifa=1", ">then", "+b=2", "+c=3"}},
      {"if not a=1 then b=2", {">if", ">nota=1", ">then", "+b=2"}},
      {"if a=1 and b=2 or c=3 then d=4", {">ifa=1", ">andb=2", ">orc=3", ">then", "+d=4"}},
      {"if a=1 then if b=2 then c=3", {">ifa=1", ">then", "+>ifb=2", "+>then", "++c=3"}},
      {"if score=1 then x=1", {">ifsc", ">ore=1", ">then", "+x=1"}},  // "or" inside a name cuts
      {"if a=1 then loadlevel \"north\"", {">ifa=1", ">then", "+loadlevel\"north\""}},
      {"if a<5\nb=1\nif c=1\nd=1\nendif\nendif\ne=1",
       {">ifa<5", ">then", "+$b=1", "+>ifc=1", "+>then", "++$d=1", "+>endif", ">endif", "$e=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Read(c.source), c.entries);
  }
}

TEST(FrontEndTest, RewritesLoopsAtLevelZero) {
  // Until becomes an if whose true branch jumps to an exit label; otherwise the next entry jumps
  // back to the start label. With a=10 the loop is left, with any other value it repeats.
  EXPECT_EQ(Read("repeat\na=a+1\nuntil a=10\nb=1"),
            (Entries{"#auto_created_label1", "$a=a+1", ">ifa=10", ">then",
                     "+gotoauto_created_exit_until1", "gotoauto_created_label1",
                     "#auto_created_exit_until1", "$b=1"}));
  EXPECT_EQ(Read("repeat\nsync\nforever\nwhile a<3\ncls\nwend"),
            (Entries{"#auto_created_label1", "sync", "gotoauto_created_label1",
                     "#auto_created_label_while1", "cls", "gotoauto_created_label_while1"}));
  // Inside an if block a loop word is no loop statement.
  EXPECT_EQ(Read("if a=1\nrepeat\nendif"), (Entries{">ifa=1", ">then", "+repeat", ">endif"}));
}

TEST(FrontEndTest, ReportsBrokenStructure) {
  std::string deep;  // 18 open blocks put the next line on level 18
  // The body of the first if is on level 1, so after 18 of them b=1 is on level 18 and is refused.
  // The 18th if itself is on level 17 and still accepted.
  for (int i = 0; i < 18; ++i) deep += "if a=" + std::to_string(i) + "\n";
  std::string chain = "if a then";  // 18 thens on one line
  for (int i = 0; i < 17; ++i) chain += " if a then";
  std::string many;
  // One statement more than the list can hold.
  for (int i = 0; i < kMaxStatements + 1; ++i) many += "nop\n";
  struct Case {
    std::string source;
    std::string message;
  } cases[] = {
      {"a=1\nendif", "Code Error - Endif without if! endif"},
      {deep + "b=1", "Code Error - Too many nested blocks! b=1"},
      {chain + " c=1", "Code Error - Too many nested blocks! "},
      {many, "Code Error - Too many statements! nop"},
      {"a=1\nforever", "Code Error - Forever without repeat! forever"},
      {"repeat\nrepeat\nuntil a=1\nuntil a=2", "Code Error - Until without repeat! $untila=2"},
      {"while 1\nwend\nwend", "Code Error - Wend without while! wend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 40));
    ResetCompiler();
    // The loop pass runs only if the source was read, so an error from either step satisfies the
    // check.
    EXPECT_FALSE(ReadSource(c.source) && RunLoopPass());
    // Compares only the start of the message, because the case with 18 thens leaves out the entry
    // text that follows.
    EXPECT_EQ(Compiler.Message.substr(0, c.message.size()), c.message);
  }
}

}  // namespace
