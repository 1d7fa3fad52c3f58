// The firmware query: an HTTP form post with no items, its whole reply body as text.
#pragma once

#include <string>

// POST to host:port path with "Content-Type: application/x-www-form-urlencoded", user
// agent "WebPost", no referrer, plain HTTP. The window's messages are processed between
// reads. False when the connection, the request or a read fails, or the application is
// ending (its window was closed meanwhile); the status is not looked at (an error page is
// a reply like any other).
bool WebPost(const std::string& host, unsigned short port, const std::string& path,
             std::string& reply);
