// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Checks bills of materials as their readers will: each against CycloneDX 1.6's JSON schema with
// the official CycloneDX library's strict validator (for 1.6 it reads the same schema as the plain
// one, which refuses properties that it does not name), each purl read back the same by
// packageurl-js and canonical by the purl standard's own rules (purl.mjs; packageurl-js writes a
// "+" of a version back raw, so its round trip alone cannot see one), and each licence expression
// parsed as SPDX's. Prints one line per file, with every fault found in it; fails if any has one.
//
//   node packaging/check-sbom.mjs TOOLS FILE...
//
// TOOLS is the folder where packaging/package.json's packages are installed (npm ci).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { canonicalPurl } from './purl.mjs';

const [tools, ...files] = process.argv.slice(2);
if (!tools || files.length === 0) {
  console.error('usage: node check-sbom.mjs TOOLS FILE...');
  process.exit(2);
}
const require = createRequire(join(resolve(tools), 'package.json'));
const { Validation } = require('@cyclonedx/cyclonedx-library');
const { PackageURL } = require('packageurl-js');
const parseSpdx = require('spdx-expression-parse');

// The library names each CycloneDX version by its number, as the documents' specVersion does.
const validator = new Validation.JsonStrictValidator('1.6');

// Every component, at any depth, with the metadata's own.
function* components(bom) {
  const stack = [bom.metadata?.component, ...(bom.components ?? [])].filter(Boolean);
  while (stack.length > 0) {
    const component = stack.pop();
    yield component;
    stack.push(...(component.components ?? []), ...(component.pedigree?.ancestors ?? []));
  }
}

let failed = 0;
for (const file of files) {
  const text = readFileSync(file, 'utf8');
  const faults = [];
  const invalid = await validator.validate(text);
  if (invalid !== null) faults.push(`not valid CycloneDX 1.6: ${JSON.stringify(invalid)}`);
  const bom = JSON.parse(text);
  let purls = 0;
  for (const component of components(bom)) {
    if (component.purl !== undefined) {
      purls++;
      try {
        const canonical = canonicalPurl(component.purl);
        if (canonical !== component.purl) faults.push(`purl ${component.purl} is not canonical: ${canonical}`);
      } catch (error) {
        faults.push(`purl ${component.purl} is no purl: ${error.message}`);
      }
      try {
        // packageurl-js must read the same purl: what it writes back, put in canonical form.
        const written = PackageURL.fromString(component.purl).toString();
        if (canonicalPurl(written) !== component.purl) faults.push(`purl ${component.purl} is read as ${written} by packageurl-js`);
      } catch (error) {
        faults.push(`purl ${component.purl} does not parse: ${error.message}`);
      }
    }
    for (const licence of component.licenses ?? []) {
      const expression = licence.expression ?? licence.license?.id;
      try {
        parseSpdx(expression);
      } catch (error) {
        faults.push(`licence ${expression} of ${component.name} is no SPDX expression: ${error.message}`);
      }
    }
  }
  if (faults.length > 0) {
    failed++;
    console.log(`${file}: ${faults.join('; ')}`);
  } else {
    console.log(`${file}: valid CycloneDX 1.6, ${purls} purls parsed`);
  }
}
process.exit(failed > 0 ? 1 : 0);
