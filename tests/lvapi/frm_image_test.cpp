// The image parser and the timeout split on their own: bounds, types,
// 64-bit arithmetic and the file-system decision.
#include <gtest/gtest.h>

#include "lvapi/transfer/frm_image.h"
#include "upload_fixture.h"

namespace lvtest {
namespace {

using namespace lvapi::frm;

// The header is "*FRM" plus 60 zero bytes, then two 16-byte descriptors at offsets 64 and 80. Each
// reads type, offset and length as little-endian 32-bit words. For example, 0x10,0x27 gives length
// 0x2710 = 10000.
TEST(FrmImage, ReadsBothDescriptorsLittleEndian) {
  Bytes head = Cat({B({'*', 'F', 'R', 'M'}), Bytes(60, 0),
                    B({3, 0, 0, 0, 0x60, 0, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0, 0}),
                    B({2, 0, 0, 0, 0x70, 0x27, 0, 0, 0xe8, 0x03, 0, 0, 0, 0, 0, 0})});
  Image image;
  // The second section ends at 0x2770 + 1000 = 11096 = 96 + 10000 + 1000, so this file size just
  // holds it. One byte less is kOutsideFile.
  ASSERT_EQ(ParseImage(head.data(), head.size(), 96 + 10000 + 1000, &image), ImageCheck::kOk);
  // Descriptor type 3 comes back as command 8 and type 2 as command 6.
  EXPECT_EQ(image.sections[0].command, 8);
  EXPECT_EQ(image.sections[0].offset, 0x60u);
  EXPECT_EQ(image.sections[0].length, 10000u);
  EXPECT_EQ(image.sections[1].command, 6);
  EXPECT_EQ(image.sections[1].offset, 0x2770u);
  EXPECT_EQ(image.sections[1].length, 1000u);
  EXPECT_EQ(ParseImage(head.data(), head.size(), 96 + 10000 + 999, &image), ImageCheck::kOutsideFile);
}

TEST(FrmImage, SectionsNearTheTopOfTheRangeDoNotWrapAround) {
  Bytes head = FrmImage({1, {}}, {2, {}});
  // Offset 0xfffffff0 plus length 0x20 is 0x100000010. In 32 bits this wraps to 0x10, which would
  // lie inside the 1 MiB file, so kOutsideFile shows the end is not computed in 32 bits.
  std::memcpy(head.data() + 68, "\xf0\xff\xff\xff", 4);  // offset
  std::memcpy(head.data() + 72, "\x20\x00\x00\x00", 4);  // length: the sum wraps in 32 bits
  Image image;
  EXPECT_EQ(ParseImage(head.data(), head.size(), 1u << 20, &image), ImageCheck::kOutsideFile);
}

// The share is total × part ÷ whole, e.g. 60000 × 3000 ÷ 4000 = 45000. A whole of 0 returns the
// total unchanged, and so do totals of 0 and -1.
TEST(FrmImage, TheTimeoutSplitUses64BitArithmeticAndNeverDivides) {
  EXPECT_EQ(ShareOfTimeout(60000, 3000, 4000), 45000);
  EXPECT_EQ(ShareOfTimeout(60000, 1000, 4000), 15000);
  // 60000 x 3 000 000 does not fit in 32 bits.
  EXPECT_EQ(ShareOfTimeout(60000, 3000000, 4000000), 45000);
  // The product needs about 63 bits. The quotient is 2147483647 ÷ 2 = 1073741823.5, truncated to
  // 1073741823.
  EXPECT_EQ(ShareOfTimeout(2147483647, 0xffffffffu, 0x1fffffffeu), 1073741823);
  EXPECT_EQ(ShareOfTimeout(60000, 0, 0), 60000);
  EXPECT_EQ(ShareOfTimeout(0, 5, 10), 0);
  EXPECT_EQ(ShareOfTimeout(-1, 5, 10), -1);
}

// When name and id match and the size argument equals the size stored in the 48-byte record, only
// the second section is needed. A size one byte off sends both, and a different name is another
// file system.
TEST(FrmImage, TheFileSystemDecision) {
  const Bytes name = Text("Pages", 32);
  const Bytes id8 = B({1, 2, 3, 4, 5, 6, 7, 8});
  const Bytes header = Cat({name, id8, Le32(0)});
  const Bytes same = Cat({B({1, 0, 0, 0}), name, id8, Le32(5000)});
  EXPECT_EQ(CheckFileSystem(same.data(), header.data(), 5000), FsCheck::kSendSecondOnly);
  EXPECT_EQ(CheckFileSystem(same.data(), header.data(), 5001), FsCheck::kSendBoth);
  const Bytes other = Cat({B({1, 0, 0, 0}), Text("Other", 32), id8, Le32(5000)});
  EXPECT_EQ(CheckFileSystem(other.data(), header.data(), 5000), FsCheck::kOtherFileSystem);
  const Bytes built_in = Cat({B({1, 0, 0, 0}), Text(kBuiltInFsName, 32), id8, Le32(5000)});
  EXPECT_FALSE(NeedsFsHeader(built_in.data()));
  EXPECT_FALSE(NeedsFsHeader(nullptr));
}

}  // namespace
}  // namespace lvtest
