// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The canonical form of a purl, by the purl standard's own rules rather than by what one
// library writes back: the type lowercase; each of the namespace's segments, the name, the version,
// each qualifier's value and each of the subpath's segments percent-encoded, every character but
// the letters, digits, ".-_~" and ":" (which is never encoded), the encoding in upper case; the
// qualifier keys lowercase, sorted, without empty values; leading and trailing slashes dropped.
const allowed = /[A-Za-z0-9.\-_~:]/;

function encode(text) {
  let out = '';
  for (const byte of new TextEncoder().encode(text)) {
    const char = String.fromCharCode(byte);
    out += byte < 0x80 && allowed.test(char) ? char : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

function decode(text) {
  if (/%(?![0-9A-Fa-f]{2})/.test(text)) throw new Error(`a stray % in ${text}`);
  return decodeURIComponent(text);
}

// PURL's canonical text, or an Error for what is no purl.
export function canonicalPurl(purl) {
  let rest = purl;
  let subpath = '';
  const hash = rest.indexOf('#');
  if (hash >= 0) [rest, subpath] = [rest.slice(0, hash), rest.slice(hash + 1)];
  let qualifiers = '';
  const question = rest.indexOf('?');
  if (question >= 0) [rest, qualifiers] = [rest.slice(0, question), rest.slice(question + 1)];
  const colon = rest.indexOf(':');
  if (colon < 0 || rest.slice(0, colon).toLowerCase() !== 'pkg') throw new Error('no pkg: scheme');
  rest = rest.slice(colon + 1).replace(/^\/+/, '');
  const slash = rest.indexOf('/');
  if (slash <= 0) throw new Error('no type');
  const type = rest.slice(0, slash).toLowerCase();
  if (!/^[a-z][a-z0-9.-]*$/.test(type)) throw new Error(`type ${type} is not letters, digits, "." and "-"`);
  rest = rest.slice(slash + 1).replace(/\/+$/, '');
  let version = '';
  const at = rest.lastIndexOf('@');
  if (at >= 0) [rest, version] = [rest.slice(0, at), decode(rest.slice(at + 1))];
  const segments = rest.split('/').filter((segment) => segment !== '').map(decode);
  if (segments.length === 0) throw new Error('no name');
  const name = segments.pop();
  let text = `pkg:${type}/${segments.map((s) => `${encode(s)}/`).join('')}${encode(name)}`;
  if (version !== '') text += `@${encode(version)}`;
  const pairs = [];
  for (const pair of qualifiers.split('&').filter((p) => p !== '')) {
    const equals = pair.indexOf('=');
    if (equals <= 0) throw new Error(`qualifier ${pair} is no key=value`);
    const key = pair.slice(0, equals).toLowerCase();
    if (!/^[a-z][a-z0-9.\-_]*$/.test(key)) throw new Error(`qualifier key ${key} is not lowercase letters, digits, ".-_"`);
    if (pairs.some(([known]) => known === key)) throw new Error(`qualifier ${key} twice`);
    const value = decode(pair.slice(equals + 1));
    if (value !== '') pairs.push([key, value]);
  }
  pairs.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  if (pairs.length > 0) text += `?${pairs.map(([k, v]) => `${k}=${encode(v)}`).join('&')}`;
  const parts = subpath.split('/').filter((s) => s !== '' && s !== '.' && s !== '..').map(decode);
  if (parts.length > 0) text += `#${parts.map(encode).join('/')}`;
  return text;
}
