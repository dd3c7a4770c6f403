// SHA-256 against the published test vectors, fed whole and in pieces across block boundaries.

#include <gtest/gtest.h>

#include <string>

#include "platform/Sha256.h"
#include "support/CScratchDirectory.h"

// Each vector is hashed twice, in one Update and in small ones, so an error in carrying a partly
// filled block shows up as a difference between the two checks.
TEST(Sha256, PublishedVectorsWholeAndInPieces)
{
    const struct {
        std::string strInput;
        const char* pszDigest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        CSha256 whole;
        whole.Update(c.strInput.data(), c.strInput.size());
        EXPECT_EQ(whole.FinishHex(), c.pszDigest) << c.strInput.size() << " bytes";
        CSha256 pieces;
        // Seven does not divide the 64-byte block, so pieces straddle block ends: the piece at
        // position 63 covers bytes 63 to 69, one byte in the first block and six in the second.
        // Empty input makes no Update call here.
        for (size_t nPos = 0; nPos < c.strInput.size(); nPos += 7) {
            pieces.Update(c.strInput.data() + nPos, std::min<size_t>(7, c.strInput.size() - nPos));
        }
        EXPECT_EQ(pieces.FinishHex(), c.pszDigest) << c.strInput.size() << " bytes in pieces";
    }
    CScratchDirectory dir;
    EXPECT_EQ(FileSha256Hex(dir.WriteFile("image", "abc")), cases[1].pszDigest);
    // A file that cannot be read gives an empty string, which no real digest can equal.
    EXPECT_EQ(FileSha256Hex(dir / "missing"), "");
}
