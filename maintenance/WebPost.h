// The firmware query: an HTTP form post with no items, its whole reply body as text.
#pragma once

#include <functional>
#include <string>

// POST to host:port path with "Content-Type: application/x-www-form-urlencoded", user
// agent "WebPost", no referrer, plain HTTP. `keepGoing` is asked after each read (the
// window processes its messages there). False when the connection, the request or a read
// fails, or keepGoing answers false (the program is ending); the status is not looked at
// (an error page is a reply like any other).
bool WebPost(const std::string& host, unsigned short port, const std::string& path,
             std::string& reply, const std::function<bool()>& keepGoing);
