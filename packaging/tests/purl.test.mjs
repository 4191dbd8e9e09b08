// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The canonical form of purls, on rows written from the purl standard's rules (characters
// and encoding; the rules for each component), not from what a library writes back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { canonicalPurl } from '../purl.mjs';

const rows = [
  // [what the row shows, a purl as written, its canonical form]
  ['a "+" in a version is percent-encoded', 'pkg:deb/debian/libc6-dev@2.36-9+deb12u15?arch=amd64&distro=debian-12',
    'pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12'],
  ['a canonical purl is left as it is', 'pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12',
    'pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64&distro=debian-12'],
  ['":" is never encoded, "~" is a punctuation character', 'pkg:deb/debian/wasi-libc@0.0%7Egit20220510.9886d3d-2?arch=all&epoch=1%3A2',
    'pkg:deb/debian/wasi-libc@0.0~git20220510.9886d3d-2?arch=all&epoch=1:2'],
  ['qualifiers are sorted by key', 'pkg:deb/debian/musl-dev@1.2.3-1?distro=debian-12&arch=amd64',
    'pkg:deb/debian/musl-dev@1.2.3-1?arch=amd64&distro=debian-12'],
  ['qualifier keys are lowercase, empty values left out', 'pkg:deb/debian/musl-dev@1.2.3-1?Arch=amd64&distro=',
    'pkg:deb/debian/musl-dev@1.2.3-1?arch=amd64'],
  ['an "@" in a qualifier value is encoded', 'pkg:deb/debian/libgcc-12-dev-arm64-cross@12.2.0-14cross1?upstream=gcc-12-cross@15',
    'pkg:deb/debian/libgcc-12-dev-arm64-cross@12.2.0-14cross1?upstream=gcc-12-cross%4015'],
  ['the type is lowercase, the scheme\'s slashes dropped', 'pkg://DEB/debian/curl@7.50.3-1?arch=i386&distro=jessie',
    'pkg:deb/debian/curl@7.50.3-1?arch=i386&distro=jessie'],
  ['a space is %20, lowercase encoding made upper', 'pkg:generic/a%2fb/x%20y@1%2b2',
    'pkg:generic/a%2Fb/x%20y@1%2B2'],
  ['a subpath\'s "." and ".." segments and slashes dropped', 'pkg:golang/google.golang.org/genproto#/googleapis/./api/',
    'pkg:golang/google.golang.org/genproto#googleapis/api'],
  ['a subpath\'s segments are encoded, its slashes kept', 'pkg:generic/x#a b/c',
    'pkg:generic/x#a%20b/c'],
  ['the last "@" starts the version, one before it is the name\'s', 'pkg:generic/a@b@1',
    'pkg:generic/a%40b@1'],
  ['a byte below 0x10 is two hex digits', 'pkg:generic/x%09y@1', 'pkg:generic/x%09y@1'],
  ['a character beyond ASCII is its UTF-8 bytes, each encoded', 'pkg:generic/été@1',
    'pkg:generic/%C3%A9t%C3%A9@1'],
  ['a qualifier\'s value runs from its first "=", the others encoded', 'pkg:generic/x?k=a=b',
    'pkg:generic/x?k=a%3Db'],
  ['a trailing slash and empty namespace segments are dropped', 'pkg:generic//ns//x@1/',
    'pkg:generic/ns/x@1'],
  ['an empty version is none', 'pkg:generic/x@', 'pkg:generic/x'],
  ['a type may hold ".", "-" and digits after its first letter', 'PKG:Generic.X-1/x', 'pkg:generic.x-1/x'],
  ['every trailing slash is dropped', 'pkg:generic/ns/x@1//', 'pkg:generic/ns/x@1'],
  ['each segment of a namespace of several is encoded, the slashes kept', 'pkg:generic/a/b c/x@1',
    'pkg:generic/a/b%20c/x@1'],
  ['a subpath\'s ".." segments are dropped', 'pkg:generic/x#a/../b', 'pkg:generic/x#a/b'],
  ['three qualifiers out of order are sorted', 'pkg:generic/x?b=2&c=3&a=1', 'pkg:generic/x?a=1&b=2&c=3'],
];

for (const [what, written, canonical] of rows) {
  test(what, () => assert.equal(canonicalPurl(written), canonical));
}

test('what is no purl is refused', () => {
  for (const text of ['deb/debian/x@1', 'pkg:/x', 'pkg:1deb/debian/x', 'pkg:deb/x?arch', 'pkg:deb/x@1%zz']) {
    assert.throws(() => canonicalPurl(text), Error, text);
  }
});

const refusals = [
  // [a purl as written, what names its fault]
  ['deb/debian/x@1', 'no pkg: scheme'],
  ['pkg:/x', 'no type'],
  ['pkg:1deb/debian/x', 'type 1deb is not letters, digits, "." and "-"'],
  ['pkg:de_b/x', 'type de_b is not letters, digits, "." and "-"'],
  ['pkg:generic/', 'no name'],
  ['pkg:deb/x?arch', 'qualifier arch is no key=value'],
  ['pkg:deb/x?=amd64', 'qualifier =amd64 is no key=value'],
  ['pkg:deb/x?a b=1', 'qualifier key a b is not lowercase letters, digits, ".-_"'],
  ['pkg:deb/x?arch=amd64&Arch=i386', 'qualifier arch twice'],
  ['pkg:deb/x@1%zz', 'a stray % in 1%zz'],
  ['pkg:deb/x?arch=amd%', 'a stray % in amd%'],
  ['pkg:deb/x@1%az', 'a stray % in 1%az'],
  ['purl:deb/debian/x@1', 'no pkg: scheme'],
  ['pkg/', 'no pkg: scheme'],
  ['pkg:generic/@1', 'no name'],
];

for (const [text, message] of refusals) {
  test(`${text} is refused: ${message}`, () => assert.throws(() => canonicalPurl(text), { message }));
}
