// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// Runs work in a child process as another user (uid and gid 65534, no
// supplementary groups), so that permissions apply as they do to an ordinary
// user; the caller may be root. Returns what work returned, or a text that
// starts with "<" when the child could not switch users or did not finish.
inline constexpr unsigned OtherUserId = 65534;
std::string runAsOtherUser(const std::function<std::string()>& work);

// Whether runAsOtherUser can work here: it needs root.
bool canRunAsOtherUser();

// A symbolic link at link to target, made by the other user as someone who
// plants it in a shared folder would. Returns "" or what failed.
std::string plantLinkAsOtherUser(const std::string& target, const std::string& link);
