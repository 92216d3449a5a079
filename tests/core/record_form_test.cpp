/*
 * Checks the comma-separated record form from both sides: RecordWriter builds one record by
 * chained calls, and RecordReader takes items one after another from bytes that may hold several
 * records. The caller chooses at each step whether the next item is read as text or number, so
 * reads must follow the order in which the items were written. Line ends only separate items, and
 * running out of items gives nullopt, unlike an empty item, which gives "" or 0.
 */
#include "core/record_form.h"

#include <gtest/gtest.h>

#include <string>

namespace kolven {
namespace {

TEST(RecordWriter, WritesQuotedTextsAndBareNumbers) {
  RecordWriter w;
  w.text("SAMPLE.DAT").text("SAMPLE").number(int16_t(64)).number(int16_t(-128));
  // Fractions lose their leading zero, so 0.25 becomes .25. The quotes are what keep the comma in
  // A,B from splitting the text into two items.
  w.text("MAX").number(-40.0f).number(1.5f).number(0.25f).text("").text("A,B");
  EXPECT_EQ(w.view(), "\"SAMPLE.DAT\",\"SAMPLE\",64,-128,\"MAX\",-40,1.5,.25,\"\",\"A,B\"");

  RecordWriter one;
  one.number(-0.5f);
  EXPECT_EQ(one.view(), "-.5");
}

TEST(RecordReader, ReadsBackWhatTheWriterWrites) {
  RecordWriter first;
  first.text("DATA\\A,B.DAT").number(int16_t(64)).number(-.25f).number(1.234568e-12f).text("");
  RecordWriter second;
  second.text("").number(.5f).number(-10.0f);
  std::string bytes = std::string(first.view()) + "\r\n" + std::string(second.view()) + "\r\n";

  RecordReader r(bytes);
  EXPECT_EQ(r.nextText(), "DATA\\A,B.DAT");
  EXPECT_EQ(r.nextNumber(), 64.0f);
  EXPECT_EQ(r.nextNumber(), -.25f);
  EXPECT_EQ(r.nextNumber(), 1.234568e-12f);
  EXPECT_EQ(r.nextText(), "");
  // The first record is used up, but the second still follows: a line end is not the end of the
  // bytes.
  EXPECT_FALSE(r.atEnd());
  EXPECT_EQ(r.nextText(), "");
  EXPECT_EQ(r.nextNumber(), .5f);
  EXPECT_EQ(r.nextNumber(), -10.0f);
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.nextText(), std::nullopt);
  EXPECT_EQ(r.nextNumber(), std::nullopt);
  EXPECT_FALSE(r.endsInsideItem());
}

TEST(RecordReader, CountsItemsNotLines) {
  // Line ends separate like commas; empty lines between items are skipped.
  RecordReader r("  \"A\"\n1\r\n\r\n 2,  3  \r\n\r\n");
  EXPECT_EQ(r.nextText(), "A");
  EXPECT_EQ(r.nextNumber(), 1.0f);
  EXPECT_EQ(r.nextNumber(), 2.0f);
  EXPECT_EQ(r.nextNumber(), 3.0f);
  // The blank lines after the 3 hold no item, so the reader is already at its end here.
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.nextNumber(), std::nullopt);
}

TEST(RecordReader, EmptyItemsAndUnquotedTexts) {
  RecordReader r(",,ABC  ,12abc, x,\r\n\"Q\"tail,7");
  EXPECT_EQ(r.nextText(), "");      // before the first comma
  EXPECT_EQ(r.nextNumber(), 0.0f);  // between the commas
  EXPECT_EQ(r.nextText(), "ABC");   // trailing blanks cut
  // The digits at the front of 12abc count and the letters after them are dropped.
  EXPECT_EQ(r.nextNumber(), 12.0f);
  EXPECT_EQ(r.nextNumber(), 0.0f);  // "x" is no number
  EXPECT_EQ(r.nextText(), "");      // comma at the line end
  EXPECT_EQ(r.nextText(), "Q");     // rest up to the comma ignored
  EXPECT_EQ(r.nextNumber(), 7.0f);
  EXPECT_EQ(r.nextText(), std::nullopt);
}

TEST(RecordReader, EndOfFileMarkEndsTheBytes) {
  // The literal is split because a hex escape takes in every hex digit after it, so the 3 would
  // become part of \x1a.
  RecordReader r(
      "1,2\r\n\x1a"
      "3,4\r\n");
  EXPECT_EQ(r.nextNumber(), 1.0f);
  EXPECT_EQ(r.nextNumber(), 2.0f);
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.nextNumber(), std::nullopt);
  EXPECT_FALSE(r.endsInsideItem());
}

TEST(RecordReader, UnclosedQuoteIsReportedNotRead) {
  RecordReader r("\"OK\",\"BROKEN,5\r\n6\r\n");
  EXPECT_EQ(r.nextText(), "OK");
  // The broken item lies ahead but has not been asked for yet; the report comes only once a read
  // runs into it.
  EXPECT_FALSE(r.endsInsideItem());
  EXPECT_EQ(r.nextText(), std::nullopt);
  EXPECT_TRUE(r.endsInsideItem());
  // The open quote swallows the remaining bytes, so neither the 5 nor the 6 on the next line is
  // read as a number.
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.nextNumber(), std::nullopt);
}

TEST(RecordReader, DoubleByteTextsPassUnchanged) {
  // Shift-JIS bytes, including a second byte that is a backslash.
  const std::string title = "\x83\x65\x83\x58\x83\x67\x95\x5c";
  RecordWriter w;
  w.text(title).number(int16_t(1));
  std::string bytes(w.view());
  RecordReader r(bytes);
  EXPECT_EQ(r.nextText(), title);
  EXPECT_EQ(r.nextNumber(), 1.0f);
}

TEST(RecordReader, NumbersBeyondSinglePrecisionAreMarked) {
  // A quoted item can be read as a number too. The mark belongs to the latest number only: the 2
  // after 1E39 clears it.
  RecordReader r("1E39,2,\"-4E38\",3.4E38,1E-60\r\n");
  EXPECT_EQ(r.nextNumber(), 3.4028235e38f);  // the largest value of its sign
  EXPECT_TRUE(r.lastNumberTooLarge());
  EXPECT_EQ(r.nextNumber(), 2.0f);
  EXPECT_FALSE(r.lastNumberTooLarge());
  EXPECT_EQ(r.nextNumber(), -3.4028235e38f);
  EXPECT_TRUE(r.lastNumberTooLarge());
  EXPECT_EQ(r.nextNumber(), 3.4e38f);
  EXPECT_FALSE(r.lastNumberTooLarge());
  EXPECT_EQ(r.nextNumber(), 0.0f);  // too small is no failure
  EXPECT_FALSE(r.lastNumberTooLarge());
}

}  // namespace
}  // namespace kolven
