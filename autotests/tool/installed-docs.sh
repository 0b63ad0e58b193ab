#!/bin/sh
# Installs the build into a scratch prefix; the manual page must read without a warning from
# man and groff, and the shell completions must be valid bash and zsh.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
page=$prefix/share/man/man1/vorlixctl.1
test -s "$page"
if ! command -v man >/dev/null; then
    echo "man is not installed"
    exit 77
fi
warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "$warnings"
    exit 1
fi
MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q 'vorlixctl - explore the devices'
bash -n "$prefix/share/bash-completion/completions/vorlixctl"
if command -v zsh >/dev/null; then
    zsh -n "$prefix/share/zsh/site-functions/_vorlixctl"
fi
