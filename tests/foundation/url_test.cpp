#include <Foundation/NSNumber.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation_helpers.h"
#include "scratch_folder.h"

namespace {

using namespace testsupport;

using URLTest = testsupport::PoolTest;

TEST_F(URLTest, ParsesEveryPart) {
    NSURL* url =
        NSURL::URLWithString(S("https://ann:secret@example.com:8443/a/b%20c.zip?x=1&y=%20#frag"));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(text(url->scheme()), "https");
    EXPECT_EQ(text(url->user()), "ann");
    EXPECT_EQ(text(url->password()), "secret");
    EXPECT_EQ(text(url->host()), "example.com");
    ASSERT_NE(url->port(), nullptr);
    EXPECT_EQ(url->port()->intValue(), 8443);
    EXPECT_EQ(text(url->path()), "/a/b c.zip");
    EXPECT_EQ(text(url->query()), "x=1&y=%20");  // the query stays encoded
    EXPECT_EQ(text(url->fragment()), "frag");
    EXPECT_EQ(text(url->lastPathComponent()), "b c.zip");
    EXPECT_EQ(text(url->absoluteString()),
              "https://ann:secret@example.com:8443/a/b%20c.zip?x=1&y=%20#frag");
}

TEST_F(URLTest, InvalidTextIsNil) {
    for (const char* bad : {"", "http://exa mple.com", " http://x", "http://x/a b", "http://x/%zz",
                            "http://x/%4", "http://x:80a/", "1http://x", "http://x/ü",
                            "http://x/a#b#c", "http://[::1/x", "http://x/[y]", "a<b"}) {
        EXPECT_EQ(NSURL::URLWithString(S(bad)), nullptr) << bad;
    }
    EXPECT_THROW(NSURL::URLWithString(nullptr), objc::Exception);
}

TEST_F(URLTest, FileURLsPercentEncodeThePath) {
    NSURL* url = NSURL::fileURLWithPath(S("/tmp/a b.zip"));
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(text(url->absoluteString()), "file:///tmp/a%20b.zip");
    EXPECT_EQ(text(url->path()), "/tmp/a b.zip");
    NSURL* odd = NSURL::fileURLWithPath(S("/tmp/ü?#%;x"), false);
    EXPECT_EQ(text(odd->absoluteString()), "file:///tmp/%C3%BC%3F%23%25%3Bx");
    EXPECT_EQ(text(odd->path()), "/tmp/ü?#%;x");
    EXPECT_EQ(odd->query(), nullptr);
    EXPECT_EQ(text(NSURL::fileURLWithPath(S("/tmp/folder"), true)->absoluteString()),
              "file:///tmp/folder/");
    EXPECT_THROW(NSURL::fileURLWithPath(nullptr), objc::Exception);
}

TEST_F(URLTest, FileURLsAskTheFileSystemAboutFolders) {
    const ScratchFolder root("url-test");
    root.folder("sub");
    NSURL* dir = NSURL::fileURLWithPath(S(root.path().c_str()));
    EXPECT_TRUE(dir->hasDirectoryPath());
    NSURL* child = dir->URLByAppendingPathComponent(S("sub"));
    EXPECT_TRUE(child->hasDirectoryPath());
    EXPECT_EQ(text(child->path()), (root / "sub").string());
    NSURL* file = dir->URLByAppendingPathComponent(S("missing.txt"));
    EXPECT_FALSE(file->hasDirectoryPath());
}

TEST_F(URLTest, RelativeFilePathsResolveAgainstTheCurrentDirectory) {
    const std::string cwd = std::filesystem::current_path().string();
    NSURL* url = NSURL::fileURLWithPath(S("notes.txt"));
    EXPECT_EQ(text(url->path()), cwd + "/notes.txt");
    // A web address given as a path is a relative path like any other.
    EXPECT_EQ(text(NSURL::fileURLWithPath(S("http://x/a"))->path()), cwd + "/http://x/a");
}

}  // namespace
