/*
 * Deleters that let std::unique_ptr own libcurl easy handles, multi handles and header lists,
 * releasing each with its matching libcurl cleanup call.
 */
#pragma once

#include <curl/curl.h>
#include <memory>

namespace wavelux {

struct CurlEasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlMultiCleanup {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct CurlSlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using CurlPtr = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlMultiPtr = std::unique_ptr<CURLM, CurlMultiCleanup>;
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistFree>;

} // namespace wavelux
