// The field-order and frame-type decisions on recorded measurement logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/intake/intake_window.h"
#include "job/interlace/interlace_analysis.h"
#include "job/mux/mux_globals.h"
#include "job/services/job_record.h"
#include "job/services/job_services.h"
#include "platform/files/files.h"

namespace tolvana {
namespace {

using Lines = std::vector<std::string>;

// A field-order log of blocks of ten lines; each block's votes given as a text
// of 't' (top first: diffb < diffa), 'b' (bottom first) and '=' (no vote), one
// per evaluated line after the block's unevaluated first line.
Lines FieldLog(const std::vector<std::string>& blocks) {
  Lines lines;
  for (const std::string& votes : blocks) {
    // As a vote this line would say top first (1.0 is below 9.0), so a decision that did evaluate
    // it would spoil the bottom blocks of the table.
    lines.push_back("9.000000-1.000000");  // not evaluated
    for (char v : votes)
      lines.push_back(v == 't' ? "3.250000-1.500000" : v == 'b' ? "1.500000-3.250000" : "2.000000-2.000000");
  }
  return lines;
}

// The parentheses matter: they ask for `times` copies of the text.
Lines Repeat(const std::string& votes, int times) { return Lines(times, votes); }

// A block of ten lines counts for an order only if none of its votes goes the other way: eight top
// and one bottom count for neither, while one top and eight ties count as top. The order then
// follows from the two block counts, and the message names the winner's count first.
TEST(InterlaceFieldOrder, Table) {
  const std::string tff(9, 't');
  const std::string bff(9, 'b');
  Lines sixFive = Repeat(tff, 6);
  for (const std::string& b : Repeat(bff, 5)) sixFive.push_back(b);
  Lines threeSeven = Repeat(tff, 3);
  for (const std::string& b : Repeat(bff, 7)) threeSeven.push_back(b);
  Lines nineteen = FieldLog({tff, tff});
  // Leaves ten lines and nine. The second block is incomplete and is not counted, though its eight
  // votes all say top.
  nineteen.pop_back();

  const struct {
    const char* name;
    Lines log;
    // The order is 1 for top first, 0 for bottom first and -1 when no block counted for either.
    int tff, bff, order;
    const char* message;
  } kRows[] = {
      {"three top blocks", FieldLog(Repeat(tff, 3)), 3, 0, 1, "Source is declared tff by a margin of 3/0."},
      {"six top five bottom", FieldLog(sixFive), 6, 5, 1, "Source is declared tff by a margin of 6/5."},
      {"three top seven bottom", FieldLog(threeSeven), 3, 7, 0, "Source is declared bff by a margin of 7/3."},
      {"eight top one bottom", FieldLog({"ttttttttb"}), 0, 0, -1, "Source is hybrid bff and tff at 0 bff and 0 tff."},
      {"ties and top", FieldLog({"t========"}), 1, 0, 1, "Source is declared tff by a margin of 1/0."},
      {"nineteen lines", nineteen, 1, 0, 1, "Source is declared tff by a margin of 1/0."},
      // Five each: T = 6, and 5 bottom blocks are below it.
      {"five and five", FieldLog({tff, tff, tff, tff, tff, bff, bff, bff, bff, bff}), 5, 5, 1,
       "Source is declared tff by a margin of 5/5."},
      {"empty", {}, 0, 0, -1, "Source is hybrid bff and tff at 0 bff and 0 tff."},
      {"not numbers", Lines(10, "x-y"), 0, 0, -1, "Source is hybrid bff and tff at 0 bff and 0 tff."},
  };
  for (const auto& row : kRows) {
    const FieldOrderFinding f = DecideFieldOrder(row.log);
    EXPECT_EQ(f.tffBlocks, row.tff) << row.name;
    EXPECT_EQ(f.bffBlocks, row.bff) << row.name;
    EXPECT_EQ(f.order, row.order) << row.name;
    EXPECT_EQ(f.message, row.message) << row.name;
  }
}

// A combing log: per section a text of five frames, 'c' combed and moving,
// 'm' moving only, 's' neither (static), 'x' combed but static.
Lines CombLog(const std::vector<std::string>& sections) {
  // The first word of a line is the combed flag and the second the moving flag, the same order in
  // which the combing script writes its globals a and b.
  Lines lines;
  for (const std::string& s : sections)
    for (char f : s)
      lines.push_back(f == 'c' ? "true-true" : f == 'm' ? "false-true" : f == 'x' ? "true-false" : "false-false");
  return lines;
}

// The number of combed frames in a section of five moving ones decides its kind: none is
// progressive, exactly two is telecined, and one, three, four or five is interlaced. The six
// sections here have 0, 1, 2, 3, 4 and 5 combed frames, so each counter of combed frames gets one
// and the interlaced count is 4.
TEST(InterlaceSections, CountsAndDroppedLines) {
  // The counters are part of the shared job record, so each count starts from a reset.
  ResetInterlaceCounters();
  CountInterlaceSections(CombLog({"mmmmm", "cmmmm", "cmcmm", "cccmm", "ccccm", "ccccc"}));
  EXPECT_EQ(ThisJob().interlace.analysedSections, 6);
  EXPECT_EQ(ThisJob().interlace.progressiveSections, 1);
  EXPECT_EQ(ThisJob().interlace.interlacedSections, 4);
  EXPECT_EQ(ThisJob().interlace.telecinedSections, 1);
  EXPECT_EQ(ThisJob().interlace.sectionsCombed1, 1);
  EXPECT_EQ(ThisJob().interlace.sectionsCombed2, 1);
  EXPECT_EQ(ThisJob().interlace.sectionsCombed3, 1);
  EXPECT_EQ(ThisJob().interlace.sectionsCombed4, 1);
  EXPECT_EQ(ThisJob().interlace.sectionsCombed5, 1);

  // A run of five with a still frame is no section; the line after it goes with it.
  ResetInterlaceCounters();
  // Eleven lines: the first five hold a still frame and are dropped together with the sixth, the
  // "c", and the last five make one progressive section. If the "c" were kept, the next section
  // would read "cmmmm" and count as interlaced.
  CountInterlaceSections(CombLog({"mmsmm", "c", "mmmmm"}));
  EXPECT_EQ(ThisJob().interlace.analysedSections, 1);
  EXPECT_EQ(ThisJob().interlace.progressiveSections, 1);

  ResetInterlaceCounters();
  CountInterlaceSections(CombLog({"sssss", "sssss", "sssss"}));
  EXPECT_EQ(ThisJob().interlace.analysedSections, 0);
}

// Takes section texts through the counting and the decision and hands back what was logged. The
// results besides the messages, the deinterlace code and the HQ gadget, stay in the job record and
// the window for the test to read.
class InterlaceDecision : public testing::IntakeWindowTest {
 protected:
  // The messages the decision logged, without their clock texts.
  Lines Decide(const std::vector<std::string>& sections, const std::string& choice) {
    // There may be no log yet, and that is no error. An old one has to go, because a test may
    // decide several times and would otherwise read the earlier messages again.
    std::error_code ignored;
    std::filesystem::remove(JobLogPath(), ignored);
    ResetInterlaceCounters();
    CountInterlaceSections(CombLog(sections));
    // An empty field-order log gives the undecided finding, so the first message is the same
    // "hybrid" line in each of these tests.
    ReportAndDecideDeinterlacing(DecideFieldOrder({}), choice);
    Lines messages;
    // The clock text takes nine characters. A line shorter than that would make substr throw.
    for (const std::string& line : ReadTextLines(JobLogPath())) messages.push_back(line.substr(9));
    return messages;
  }
  // Writes each pattern out `count` times, so the counts set the shares: {"cmcmm", 3} and
  // {"cmmmm", 2} make 60% telecined and 40% interlaced.
  static std::vector<std::string> Sections(std::initializer_list<std::pair<const char*, int>> parts) {
    std::vector<std::string> out;
    for (const auto& [pattern, count] : parts)
      for (int i = 0; i < count; ++i) out.push_back(pattern);
    return out;
  }
};

TEST_F(InterlaceDecision, OneCombedInFiveIsInterlaced) {
  ThisJob().deinterlaceCode = "";
  const Lines log = Decide(Sections({{"mmmmc", 4}}), "AUTO");
  // Twelve messages of report, which come with or without a decision, and the decision as the
  // thirteenth. The combed frame is the last of its five here; its place in the section does not
  // matter.
  const Lines expected = {"Source is hybrid bff and tff at 0 bff and 0 tff.",
                          "Advanced Deinterlace Routines Log",
                          "Analyzed 4 sections of five frames",
                          "Found Interlace Sections:  4 100.00%",
                          "Found Progressive Sections:0 0.00%",
                          "Found Telecined Sections:  0 0.00%",
                          "Found Zero  Mov:  0.00%         0",
                          "Found One   Mov:  100.00%         4",
                          "Found Two   Mov:  0.00%         0",
                          "Found Three Mov:  0.00%         0",
                          "Found Four  Mov:  0.00%         0",
                          "Found Five  Mov:  0.00%         0",
                          "The Movie is declared to interlaced"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(ThisJob().deinterlaceCode, "1");
}

// The rows lie on both sides of the limits. "AUTO" takes 60% telecined but leaves 50/50 undecided,
// and takes 97% progressive. "Safe" never settles on progressive here: at 97% it decides nothing,
// and at 95% the 5% of interlaced sections are enough for interlaced. Static sources leave no
// sections to take a share of, and a choice other than these two decides nothing.
TEST_F(InterlaceDecision, Rules) {
  const struct {
    const char* name;
    std::vector<std::string> sections;
    const char* choice;
    const char* last;  // the last message, "" when no decision is logged
    // "x" is no real code, so finding it afterwards shows that the decision left the code alone.
    const char* code;  // from "x"
    // The HQ gadget's state afterwards, from 0. It goes to 1 only in the "Safe" rows that reach a
    // decision.
    int hq;
  } kRows[] = {
      {"telecined auto", Sections({{"cmcmm", 3}}), "AUTO", "The Movie is declared to telecined", "2", 0},
      {"telecined safe", Sections({{"cmcmm", 3}}), "Safe", "The Movie is declared to telecined", "2", 1},
      {"60 telecined 40 interlaced auto", Sections({{"cmcmm", 3}, {"cmmmm", 2}}), "AUTO",
       "The Movie is declared to telecined", "2", 0},
      {"50/50 auto", Sections({{"cmcmm", 1}, {"cmmmm", 1}}), "AUTO", "", "x", 0},
      {"50/50 safe", Sections({{"cmcmm", 1}, {"cmmmm", 1}}), "Safe", "The Movie is declared to interlaced", "1", 1},
      {"97 progressive auto", Sections({{"mmmmm", 97}, {"cmmmm", 3}}), "AUTO", "The Movie is declared to progressive",
       "0", 0},
      {"97 progressive safe", Sections({{"mmmmm", 97}, {"cmmmm", 3}}), "Safe", "", "x", 0},
      {"95 progressive safe", Sections({{"mmmmm", 95}, {"cmmmm", 5}}), "Safe", "The Movie is declared to interlaced",
       "1", 1},
      {"static auto", Sections({{"sssss", 4}}), "AUTO", "", "x", 0},
      {"static safe", Sections({{"sssss", 4}}), "Safe", "", "x", 0},
      {"interlaced other choice", Sections({{"cmmmm", 4}}), "Interlaced", "", "x", 0},
  };
  for (const auto& row : kRows) {
    // The code and the gadget would carry over from the row before, so both are set back for each
    // row.
    ThisJob().deinterlaceCode = "x";
    gui::SetState(GadgetHqDeinterlace, 0);
    const Lines log = Decide(row.sections, row.choice);
    ASSERT_GE(log.size(), 12u) << row.name;
    // Past the twelve lines of report the last message is the decision; with just twelve there was
    // none.
    const std::string last = log.size() > 12 ? log.back() : "";
    EXPECT_EQ(last, row.last) << row.name;
    EXPECT_LE(log.size(), 13u) << row.name;
    EXPECT_EQ(ThisJob().deinterlaceCode, row.code) << row.name;
    EXPECT_EQ(gui::GetState(GadgetHqDeinterlace), row.hq) << row.name;
  }
}

}  // namespace
}  // namespace tolvana
