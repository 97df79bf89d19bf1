#include <Foundation/NSNumber.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

NSString* S(const char* utf8) {
    return NSString::stringWithUTF8String(utf8);
}
std::string text(NSString* s) {
    return s != nullptr ? s->utf8() : std::string("<nil>");
}

class URLTest : public ::testing::Test {
    objc::AutoreleasePool pool_;
};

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
    EXPECT_EQ(text(url->pathExtension()), "zip");
    EXPECT_FALSE(url->isFileURL());
    EXPECT_EQ(text(url->absoluteString()),
              "https://ann:secret@example.com:8443/a/b%20c.zip?x=1&y=%20#frag");
    EXPECT_EQ(text(url->description()), text(url->absoluteString()));
}

TEST_F(URLTest, AbsentPartsAreNil) {
    NSURL* url = NSURL::URLWithString(S("http://example.com"));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->port(), nullptr);
    EXPECT_EQ(url->query(), nullptr);
    EXPECT_EQ(url->fragment(), nullptr);
    EXPECT_EQ(url->user(), nullptr);
    EXPECT_EQ(text(url->path()), "");
    NSURL* empty = NSURL::URLWithString(S("http://h/p?#"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(text(empty->query()), "");  // present but empty differs from absent
    EXPECT_EQ(text(empty->fragment()), "");
    NSURL* v6 = NSURL::URLWithString(S("http://[::1]:80/x"));
    ASSERT_NE(v6, nullptr);
    EXPECT_EQ(text(v6->host()), "::1");
    EXPECT_EQ(v6->port()->intValue(), 80);
    NSURL* mail = NSURL::URLWithString(S("mailto:someone@example.com"));
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(text(mail->scheme()), "mailto");
    EXPECT_EQ(mail->host(), nullptr);
    EXPECT_EQ(text(mail->path()), "someone@example.com");
    NSURL* relative = NSURL::URLWithString(S("docs/readme.txt"));
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->scheme(), nullptr);
    EXPECT_EQ(text(relative->path()), "docs/readme.txt");
}

TEST_F(URLTest, InvalidTextIsNil) {
    for (const char* bad : {"", "http://exa mple.com", " http://x", "http://x/a b", "http://x/%zz",
                            "http://x/%4", "http://x:80a/", "1http://x", "http://x/ü",
                            "http://x/a#b#c", "http://[::1/x", "http://x/[y]", "a<b"}) {
        EXPECT_EQ(NSURL::URLWithString(S(bad)), nullptr) << bad;
    }
    EXPECT_EQ(NSURL::create("http://x y"), nullptr);
    EXPECT_THROW(NSURL::URLWithString(nullptr), objc::Exception);
}

TEST_F(URLTest, FileURLsPercentEncodeThePath) {
    NSURL* url = NSURL::fileURLWithPath(S("/tmp/a b.zip"));
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(text(url->absoluteString()), "file:///tmp/a%20b.zip");
    EXPECT_EQ(text(url->path()), "/tmp/a b.zip");
    EXPECT_EQ(text(url->lastPathComponent()), "a b.zip");
    EXPECT_EQ(text(url->pathExtension()), "zip");
    EXPECT_EQ(url->host(), nullptr);

    NSURL* odd = NSURL::fileURLWithPath(S("/tmp/ü?#%;x"), false);
    EXPECT_EQ(text(odd->absoluteString()), "file:///tmp/%C3%BC%3F%23%25%3Bx");
    EXPECT_EQ(text(odd->path()), "/tmp/ü?#%;x");
    EXPECT_EQ(odd->query(), nullptr);

    NSURL* dir = NSURL::fileURLWithPath(S("/tmp/folder"), true);
    EXPECT_EQ(text(dir->absoluteString()), "file:///tmp/folder/");
    EXPECT_EQ(text(dir->path()), "/tmp/folder");
    EXPECT_TRUE(dir->hasDirectoryPath());
    EXPECT_THROW(NSURL::fileURLWithPath(nullptr), objc::Exception);
}

TEST_F(URLTest, FileURLsAskTheFileSystemAboutFolders) {
    const auto root =
        std::filesystem::temp_directory_path() / ("url_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "sub");
    NSURL* dir = NSURL::fileURLWithPath(S(root.c_str()));
    EXPECT_TRUE(dir->hasDirectoryPath());
    NSURL* child = dir->URLByAppendingPathComponent(S("sub"));
    EXPECT_TRUE(child->hasDirectoryPath());
    EXPECT_EQ(text(child->path()), (root / "sub").string());
    NSURL* file = dir->URLByAppendingPathComponent(S("missing.txt"));
    EXPECT_FALSE(file->hasDirectoryPath());
    std::filesystem::remove_all(root);
}

TEST_F(URLTest, RelativeFilePathsResolveAgainstTheCurrentDirectory) {
    const std::string cwd = std::filesystem::current_path().string();
    NSURL* url = NSURL::fileURLWithPath(S("notes.txt"));
    EXPECT_EQ(text(url->path()), cwd + "/notes.txt");
    // A web address given as a path is a relative path like any other.
    NSURL* web = NSURL::URLWithString(S("http://x/a"));
    NSURL* asFile = NSURL::fileURLWithPath(web->absoluteString());
    EXPECT_TRUE(asFile->isFileURL());
    EXPECT_EQ(text(asFile->path()), cwd + "/http://x/a");
    EXPECT_EQ(text(asFile->lastPathComponent()), "a");
}

TEST_F(URLTest, PathEditing) {
    NSURL* base = NSURL::URLWithString(S("http://h/dir/file.tar.gz?q=1"));
    EXPECT_EQ(text(base->URLByDeletingLastPathComponent()->absoluteString()), "http://h/dir/?q=1");
    EXPECT_EQ(text(base->URLByDeletingPathExtension()->absoluteString()),
              "http://h/dir/file.tar?q=1");
    EXPECT_EQ(text(base->URLByAppendingPathExtension(S("sig"))->absoluteString()),
              "http://h/dir/file.tar.gz.sig?q=1");
    NSURL* folder = NSURL::URLWithString(S("http://h/dir"));
    EXPECT_EQ(text(folder->URLByAppendingPathComponent(S("a b"))->absoluteString()),
              "http://h/dir/a%20b");
    EXPECT_EQ(text(folder->URLByAppendingPathComponent(S("sub"), true)->absoluteString()),
              "http://h/dir/sub/");
    NSURL* file = NSURL::fileURLWithPath(S("/tmp/a.zip"), false);
    EXPECT_EQ(text(file->URLByDeletingLastPathComponent()->absoluteString()), "file:///tmp/");
    EXPECT_EQ(text(file->URLByDeletingLastPathComponent()->path()), "/tmp");
}

TEST_F(URLTest, EqualityAndCopies) {
    NSURL* a = NSURL::URLWithString(S("http://h/x"));
    NSURL* b = NSURL::URLWithString(S("http://h/x"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(NSURL::URLWithString(S("http://h/y"))));
    EXPECT_FALSE(a->isEqual(S("http://h/x")));
    auto copy = objc::adopt(a->copy());
    EXPECT_EQ(copy.get(), a);
    EXPECT_TRUE(NSURL::fileURL("/tmp/x")->isEqual(NSURL::fileURLWithPath(S("/tmp/x"), false)));
}

}  // namespace
