// Frames and notebooks made to hurt: files that are not files, headers that
// claim more than their bytes hold, decoders asked to spend without bound,
// and appends racing each other. Each is refused (or kept whole) at once.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "notebook/input_file.h"
#include "notebook/notebook.h"
#include "notebook/notebook_append.h"
#include "photos/frame_decoder.h"
#include "photos/frame_list.h"
#include "platform/files.h"
#include "report/photo_reading.h"
#include "tests/support/program_run.h"
#include "tools/frames/frame_maker.h"

namespace foucault {
namespace {

namespace fs = std::filesystem;

// Feeds damaged, oversized and special files to the frame reader, the program and the notebook's
// append, and checks that each is refused with its own message or handled whole. Helpers build PNG
// chunks and JPEG scan scripts byte by byte, and refusal turns a thrown exception into text that
// the case tables search. HostileFrames mostly reads files or runs the program in a scratch
// folder, while Appends works on a fresh copy of the example notebook named here. That example
// holds 12 sets, the base from which the append tests count.
const std::string kExample = std::string(FOUCAULT_SOURCE_DIR) + "/examples/200f6_paraboloid.toml";

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string be32(std::uint32_t v) {
  // Most significant byte first, as PNG stores its numbers: 0x7FFFFFF0 becomes 7F FF FF F0.
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG chunk with its CRC.
std::string chunk(const std::string& type, const std::string& data) {
  // The CRC covers the type and the data but not the length. It has to be right, or a decoder
  // could drop the chunk for its checksum before looking at its content.
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

std::string grey_png(int side) {
  return frames::encode_png(side, side, 1, 8,
                            std::vector<std::uint16_t>(static_cast<std::size_t>(side * side), 128));
}

// The error manager and the output buffer of one compression. The null pointer and zero size make
// jpeg_mem_dest allocate the buffer itself, and the caller must then release it with free.
struct JpegSink {
  jpeg_error_mgr errors{};
  unsigned char* data = nullptr;
  unsigned long size = 0;
};

// A JPEG of `components` (1 grey, 4 CMYK) with the scans given, or the
// library's baseline when none are.
std::string jpeg(int side, int components, const std::vector<jpeg_scan_info>& scans) {
  jpeg_compress_struct c{};
  JpegSink sink;
  // The standard error manager ends the process on a fatal error, so an illegal scan script would
  // stop the whole test program rather than fail one test.
  c.err = jpeg_std_error(&sink.errors);
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &sink.data, &sink.size);
  c.image_width = static_cast<JDIMENSION>(side);
  c.image_height = static_cast<JDIMENSION>(side);
  c.input_components = components;
  // Set before jpeg_set_defaults, which derives the file's own colour space from it.
  c.in_color_space = components == 4 ? JCS_CMYK : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  // Must follow jpeg_set_defaults, which clears any scan script. The library keeps only the
  // pointer, so scans has to outlive the compression.
  if (!scans.empty()) {
    c.scan_info = scans.data();
    c.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(side * components));
  for (int y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < row.size(); ++x)
      row[x] = static_cast<unsigned char>((x * 7 + y) & 255);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  // The final pointer and size are stored by jpeg_finish_compress, so the copy is made after it
  // and before the buffer is freed.
  std::string bytes(reinterpret_cast<const char*>(sink.data), sink.size);
  jpeg_destroy_compress(&c);
  std::free(sink.data);
  return bytes;
}

// A grey progressive scan script of 128 scans, each legal: the DC in two
// steps of successive approximation, then every AC coefficient alone, its
// first bit and then its last.
std::vector<jpeg_scan_info> many_scans() {
  std::vector<jpeg_scan_info> scans;
  // ss to se is the band of coefficients sent; ah and al are the successive approximation bits,
  // with ah = 0 for a first pass and ah = 1, al = 0 for the pass that adds the last bit.
  const auto scan = [&](int ss, int se, int ah, int al) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1;
    s.component_index[0] = 0;
    s.Ss = ss;
    s.Se = se;
    s.Ah = ah;
    s.Al = al;
    scans.push_back(s);
  };
  scan(0, 0, 0, 1);
  for (int k = 1; k < 64; ++k) scan(k, k, 0, 1);
  // This scan has index 64, after one DC scan and 63 AC scans; DecodersAreBoundedBeforeTheySpend
  // picks it out by that number.
  scan(0, 0, 1, 0);
  for (int k = 1; k < 64; ++k) scan(k, k, 1, 0);
  return scans;
}

// Runs the attempt and returns the exception's message, or a fixed text when nothing is thrown,
// which matches none of the expected messages. The case loops call it again to print a failure, so
// an attempt must be repeatable.
std::string refusal(const std::function<void()>& attempt) {
  try {
    attempt();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(accepted)";
}

class HostileFrames : public testing::ProgramRunTest {
 protected:
  HostileFrames() : ProgramRunTest("photos-hostile") {}
  // Returns the program's exit status; the tests then look for its output in out_ and its messages
  // in err_.
  int run(const std::string& arguments) { return run_captured(testing::report_command(arguments)); }
};

TEST_F(HostileFrames, ListsAndFramesThatAreNotFilesOrHoldMoreThanTheirHeaderAreRefused) {
  const std::string fifo = path("fifo");
  // Opening a pipe that has no writer would normally block, so a reader that did not check the
  // file's kind first could hang here instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A PNG with three gigabytes of zeros after it, sparse on the disk.
  const std::string padded = path("padded.png");
  write("padded.png", grey_png(16));
  // Growing the file fills it with zeros. The 64-bit 3 is needed because 3 << 30 does not fit in
  // an int.
  fs::resize_file(padded, fs::file_size(padded) + (std::uint64_t{3} << 30));
  // A long list: over the cap while it is still a text of lines.
  const std::string long_list = path("long.csv");
  {
    std::ofstream out(long_list);
    out << "file,knife_mm\n";
    const std::string line = "frame.png," + std::string(1000, '0') + "\n";
    // Each line is 10 + 1000 + 1 = 1011 bytes. The loop ends only once n lines exceed the cap, so
    // the file is over it even without the header.
    for (std::size_t n = 0; n * line.size() <= photos::kMaxFrameListBytes; ++n) out << line;
  }
  const struct {
    std::function<void()> attempt;
    const char* message;
  } cases[] = {
      {[&] { photos::read_frame_list(fifo); }, "is a pipe, not a regular file"},
      {[&] { photos::read_frame_list("/dev/zero"); }, "is a device, not a regular file"},
      {[&] { photos::read_frame_list(long_list); }, "larger than 16 MB"},
      {[&] { photos::read_frame_header(fifo); }, "is a pipe, not a regular file"},
      {[&] { photos::read_frame_header("/dev/zero"); }, "is a device, not a regular file"},
      {[&] { photos::read_frame_bytes(padded); }, "larger than 1 GB"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(refusal(c.attempt).find(c.message), std::string::npos)
        << c.message << ": " << refusal(c.attempt);
  }
  // Within the cap, the header still bounds the file.
  fs::resize_file(padded, grey_png(16).size() + (std::uint64_t{20} << 20));
  EXPECT_NE(refusal([&] {
              photos::read_frame_header(padded);
            }).find("more than a 16 x 16 frame can have"),
            std::string::npos);
}

TEST_F(HostileFrames, DecodersAreBoundedBeforeTheySpend) {
  // A PNG whose text chunk claims 2 GB: skipped unread, the file cut short.
  std::string png = grey_png(8);
  // A chunk's length stands in the four bytes before its type, so stepping back 4 gives the start
  // of the IDAT chunk, where other chunks can be put in.
  const std::size_t idat = png.find("IDAT") - 4;
  const std::string bomb = png.substr(0, idat) + be32(0x7FFFFFF0u) + "tEXt" + "comment";
  // A PNG whose ICC profile is garbage: ignored, the frame decoded.
  const std::string with_profile =
      png.substr(0, idat) + chunk("iCCP", std::string("x\0\0garbage", 10)) +
      chunk("zTXt", std::string("k\0\0", 3) + std::string(100, 'z')) + png.substr(idat);
  // A progressive JPEG whose frame header claims 10000 x 10000 pixels.
  std::string progressive = jpeg(64, 1, many_scans());
  const std::size_t sof = progressive.find("\xFF\xC2");
  ASSERT_NE(sof, std::string::npos);
  std::string large = progressive;
  // After the two marker bytes come a two-byte length and one byte of precision, so the height
  // starts at offset 5 and the width at 7. 10000 is 0x2710, written as 27 then 10. The scan data
  // stays that of 64 x 64 pixels.
  large[sof + 5] = static_cast<char>(10000 >> 8);
  large[sof + 6] = static_cast<char>(10000 & 255);
  large[sof + 7] = static_cast<char>(10000 >> 8);
  large[sof + 8] = static_cast<char>(10000 & 255);
  const auto decode = [](const std::string& bytes) {
    // The bytes are captured by value because the table stores the attempt, which outlives
    // temporaries such as the CMYK frame.
    return [bytes] { photos::decode_frame(bytes, "f", 1, [](int, const float*) {}); };
  };
  // The enlarged JPEG still has its 128 scans, yet the message expected is the one about too few
  // bytes, so that check must come before the scan limit.
  const struct {
    std::string name;
    std::function<void()> attempt;
    const char* message;
  } cases[] = {
      {"a text chunk of 2 GB", decode(bomb), "f: a damaged PNG"},
      {"a progressive JPEG of 128 scans", decode(progressive),
       "more than 64 scans, the most a frame may have"},
      {"a progressive JPEG claiming 100 megapixels", decode(large),
       "too few for the 10000 x 10000 pixels its header declares"},
      {"a CMYK JPEG", decode(jpeg(16, 4, {})), "f: a CMYK JPEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(refusal(c.attempt).find(c.message), std::string::npos) << refusal(c.attempt);
  }
  int rows = 0;
  photos::decode_frame(with_profile, "f", 1, [&](int, const float*) { ++rows; });
  EXPECT_EQ(rows, 8);
  // Progressive frames within the scans are still read.
  std::vector<jpeg_scan_info> scans = many_scans();
  // Keeps the DC's first step and AC coefficients 1 to 39; with the scan added next that makes 41,
  // under the limit of 64.
  scans.resize(40);
  scans.push_back(many_scans()[64]);  // the DC's last bit, so the script stays legal
  rows = 0;
  EXPECT_EQ(refusal([&] {
              photos::decode_frame(jpeg(32, 1, scans), "f", 1, [&](int, const float*) { ++rows; });
            }),
            "(accepted)");
  EXPECT_EQ(rows, 32);
}

TEST_F(HostileFrames, MessagesShowControlCharactersAsEscapes) {
  write("frames.csv", "file,knife_mm\n\x1b[31mred.png,0\nb.png,1\nc.png,2\n");
  EXPECT_EQ(run("photos " + kExample + " " + path("frames.csv")), 1);
  EXPECT_NE(err_.find("\\x1b[31mred.png"), std::string::npos) << err_;
  // No raw escape byte may reach the terminal anywhere in the messages, not just in the name
  // looked for above.
  EXPECT_EQ(err_.find('\x1b'), std::string::npos);
}

// Status 2 marks a fault in the command line, as against status 1 for a fault in the files.
TEST_F(HostileFrames, CommandLineValuesBeyondAnyFrameAreUsageErrors) {
  write("frames.csv", "file,knife_mm\n");
  EXPECT_EQ(run("photos " + kExample + " " + path("frames.csv") + " --disc 2e9,2e9,3e9"), 2);
  EXPECT_NE(err_.find("--disc: X, Y and R at most"), std::string::npos) << err_;
  // The shell's printf turns the octal escapes into the bytes FF FE, which cannot occur in UTF-8.
  EXPECT_EQ(run("photos " + kExample + " " + path("frames.csv") +
                " --session \"$(printf '\\377\\376')\""),
            2);
  EXPECT_NE(err_.find("--session: a name of printable UTF-8 text"), std::string::npos) << err_;
  // A notebook read from standard input has no file to append to, so the two options exclude each
  // other.
  EXPECT_EQ(run("photos - " + path("frames.csv") + " --append < " + kExample), 2);
}

// Frames of the example's perfect mirror, small and few: enough to read.
std::string small_run(const std::string& folder, bool mask = true) {
  const notebook::Notebook book = notebook::read_notebook(kExample);
  frames::FrameRun r;
  r.mirror = book.mirror;
  r.width = 200;
  r.height = 150;
  // 0.45 x 150 gives a disc of 67.5 px about the centre (100, 75), which fits inside the frame.
  r.radius_px = 0.45 * r.height;
  r.centre_x_px = r.width / 2.0;
  r.centre_y_px = r.height / 2.0;
  r.knife_mm = frames::knife_steps(-0.6, 2.6, 0.1);
  r.mask = mask;
  // The folder is made before the frames are written into it; the path returned is that of the
  // list.
  fs::create_directories(folder);
  return frames::write_frame_run(r, folder);
}

TEST_F(HostileFrames, AHundredProgramsAppendingAtOnceKeepEverySet) {
  const std::string list = small_run(path("run"));
  const std::string book = path("mirror.toml");
  fs::copy_file(kExample, book);
  // $i is left for the shell, which expands it inside the double quotes, so every run gets a
  // session name of its own.
  const std::string one = testing::report_command("photos " + book + " " + list +
                                                  " --append --session \"run $i\" > /dev/null");
  // A bare wait returns 0 whatever its jobs returned, so the status alone proves little; a failed
  // run shows only by the word it echoes, looked for next.
  ASSERT_EQ(run_captured("for i in $(seq 100); do " + one + " || echo failed $i & done; wait"), 0);
  EXPECT_EQ(out_.find("failed"), std::string::npos) << out_ << err_;
  const notebook::Notebook after = notebook::read_notebook(book);
  std::size_t sets = 0;
  for (const auto& session : after.sessions) sets += session.sets.size();
  EXPECT_EQ(sets, 12u + 100u);
  // The names differ, so each run adds a session as well as a set.
  EXPECT_EQ(after.sessions.size(), notebook::read_notebook(kExample).sessions.size() + 100);
}

TEST_F(HostileFrames, APageIsNotWrittenWhenItsSetCannotBeAdded) {
  const std::string list = small_run(path("run"));
  const std::string book = path("mirror.toml");
  // A notebook a few bytes short of the cap: read, but with no room for a set.
  std::ifstream in(kExample);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The filler is a TOML comment, so the notebook still parses. Two leading characters, the dots
  // and the newline bring it to the cap less 37 bytes, too little room for a set.
  text += "# " + std::string(notebook::kMaxNotebookBytes - text.size() - 40, '.') + "\n";
  write("mirror.toml", text);
  EXPECT_EQ(run("photos " + book + " " + list + " --append --html " + path("page.html")), 1);
  EXPECT_NE(err_.find("would grow larger than 64 MB"), std::string::npos) << err_;
  // The page must wait on the append: a page on disk would show a reading that the notebook does
  // not hold.
  EXPECT_FALSE(fs::exists(path("page.html")));
  EXPECT_EQ(fs::file_size(book), text.size());
  // The notebook from standard input, as the report reads it.
  EXPECT_EQ(run("photos - " + list + " < " + kExample), 0) << err_;
  EXPECT_EQ(out_.find("[[set]]\n"), 0u) << out_;
}

TEST_F(HostileFrames, RingsTooThinToSeeAreNamedAndLeftOut) {
  const std::string list = small_run(path("bare"), false);
  // 200 rings over a radius of 67.5 px average a third of a pixel each, so some windows contain no
  // pixel centre. That gives a warning and status 0, and the JSON is still printed.
  ASSERT_EQ(run("photos " + kExample + " " + list + " --rings 200 --json"), 0) << err_;
  EXPECT_NE(err_.find("warning: ring 1: no pixel of its windows is seen on the frames"),
            std::string::npos)
      << err_;
  EXPECT_NE(out_.find("\"zones\""), std::string::npos);
}

TEST(UnbracketedZones, AdviseKnifePositionsOnlyWithinTheRunsReach) {
  report::PhotoReading reading;
  // Frames at 0, 1 and 2 mm, a step of 1 apart. The first zone asks for -1.5 to 2.5 mm, close
  // enough to be advised; the second asks for hundreds of millimetres beyond the run and gets no
  // positions.
  for (double d : {0.0, 1.0, 2.0}) reading.frames.push_back({"f.png", d, 1});
  reading.zones.resize(2);
  reading.zones[0].fit.needed_from_mm = -1.5;
  reading.zones[0].fit.needed_to_mm = 2.5;
  reading.zones[1].fit.needed_from_mm = -324.11;
  reading.zones[1].fit.needed_to_mm = 209.10;
  const std::vector<std::string> lines = report::unbracketed_zones(reading, 1, "mm");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("take frames with the knife from -1.50 to 2.50 mm"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("zone 2: the frames do not show its null"), std::string::npos)
      << lines[1];
}

// ---- appends ----

class Appends : public testing::ScratchDirectoryTest {
 protected:
  Appends() : ScratchDirectoryTest("photos-appends") {}

  std::string notebook() {
    const std::string file = path("mirror.toml");
    fs::copy_file(kExample, file, fs::copy_options::overwrite_existing);
    return file;
  }
  // Builds a set whose first reading is 0 and the rest 0.5; the default of six matches the
  // example's zones. The note goes in unescaped, so invalid bytes reach the append unchanged.
  static std::string set(const std::string& note, std::size_t readings = 6) {
    std::string text = "[[set]]\ndate = 2026-12-21\nnotes = \"" + note + "\"\nreadings = [0";
    for (std::size_t i = 1; i < readings; ++i) text += ", 0.5";
    return text + "]\n";
  }
  std::size_t sets_in(const std::string& file) {
    std::size_t n = 0;
    for (const auto& s : notebook::read_notebook(file).sessions) n += s.sets.size();
    return n;
  }
  // Lists everything in the scratch folder, so a leftover temporary or lock file shows up. Sorted
  // because directory order is unspecified.
  std::vector<std::string> folder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path(""))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// These writers are threads of one process, unlike the hundred programs above, so a lock that
// belongs to the whole process would not keep them apart.
TEST_F(Appends, AHundredAtOnceKeepEverySet) {
  const std::string file = notebook();
  const std::size_t before = sets_in(file);
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int i = 0; i < 100; ++i) {
    writers.emplace_back([&, i] {
      // An exception leaving a thread would end the whole test program, so it is counted instead.
      try {
        notebook::append_sets(file, set("writer " + std::to_string(i)));
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (std::thread& t : writers) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(sets_in(file), before + 100);
  std::ifstream in(file);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (int i = 0; i < 100; ++i) {
    // The quotes are part of the search, so writer 1 is not found inside writer 10.
    EXPECT_NE(all.find("\"writer " + std::to_string(i) + "\""), std::string::npos) << i;
  }
  EXPECT_EQ(folder(), std::vector<std::string>{"mirror.toml"});
}

TEST_F(Appends, AreReadBackBeforeTheyReplaceTheNotebook) {
  const std::string file = notebook();
  std::ifstream in(file);
  const std::string original((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  const analysis::Mirror mirror = notebook::read_notebook(file).mirror;
  analysis::Mirror other = mirror;
  // Moves the last zone's edge by 1 mm, so the mirror passed along no longer matches the one in
  // the notebook.
  other.zones_mm.back() -= 1;
  const struct {
    std::string name;
    std::function<void()> attempt;
    const char* message;
  } cases[] = {
      {"a set of the wrong length", [&] { notebook::append_sets(file, set("short", 3)); },
       "readings: expected 6 readings, one per zone, found 3"},
      {"text that is not UTF-8", [&] { notebook::append_sets(file, set("\xff\xfe")); },
       "mirror.toml:"},
      {"text that is no set", [&] { notebook::append_sets(file, "[mirror]\nname = \"x\"\n"); },
       "not a [[set]] of readings"},
      {"a notebook edited since", [&] { notebook::append_sets(file, set("late"), &other); },
       "its mirror was changed"},
      {"a set over the cap", [&] { notebook::append_sets(file, set(std::string(64 << 20, 'x'))); },
       "would grow larger than 64 MB"},
      {"a folder", [&] { notebook::append_sets(path(""), set("x")); }, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(refusal(c.attempt).find(c.message), std::string::npos) << refusal(c.attempt);
  }
  std::ifstream again(file);
  // Compared byte for byte after all the refusals, so none of them may have left even a partial
  // change.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            original);
  EXPECT_EQ(folder(), std::vector<std::string>{"mirror.toml"});
  // The unchanged mirror is accepted, which shows that the earlier refusal came from the
  // difference; 12 sets become 13.
  notebook::append_sets(file, set("fits"), &mirror);
  EXPECT_EQ(sets_in(file), 13u);
}

TEST_F(Appends, GoThroughALinkAndKeepTheFilesMode) {
  const std::string file = notebook();
  ::chmod(file.c_str(), 0640);
  const std::string link = path("link.toml");
  // The target is relative, so it resolves within the link's own folder.
  fs::create_symlink("mirror.toml", link);
  notebook::append_sets(link, set("through the link"));
  // Renaming a new file over the link's path would turn the link into a plain file and leave the
  // real notebook unchanged, so the append has to write to the target.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(sets_in(file), 13u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits, which a replacement file must take
  // over from the old one.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(folder(), (std::vector<std::string>{"link.toml", "mirror.toml"}));
}

TEST_F(Appends, AWriterKilledMidwayLeavesNoFileBehind) {
  const std::string file = notebook();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Far more than can be written before the kill.
    const std::string huge(std::size_t{1} << 30, '#');
    platform::replace_file(file, huge, 0644);
    ::_exit(0);
  }
  // Gives the child time to be in the middle of its write. Had it finished first, it would have
  // exited normally and the WIFSIGNALED check would fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  // SIGKILL cannot be caught, so no cleanup code runs in the child: the unfinished file must
  // vanish without its writer's help, and the notebook must still be the old one.
  EXPECT_EQ(folder(), std::vector<std::string>{"mirror.toml"});
  EXPECT_EQ(sets_in(file), 12u);
}

}  // namespace
}  // namespace foucault
