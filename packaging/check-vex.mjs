// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// Checks VEX documents as their readers will: each with the basic tests of BSI's CSAF validator
// library, CSAF 2.0's strict JSON schema and every mandatory test (those of the csaf_vex profile
// among them: an impact statement for each product not affected, an action for each affected).
// Prints one line per file, and each failed test's errors; fails unless every file passes all.
// With --faults, it then plants in each FILE, one at a time, each fault below, and fails unless
// the tests refuse every one of them by the test that guards against it: so a check that passes
// everything is caught. Loading the library's tests is most of the time a run takes, which one
// run for both spends once.
//
//   node packaging/check-vex.mjs TOOLS [--faults] FILE...
//
// TOOLS is the folder where packaging/package.json's packages are installed (npm ci).
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [tools, ...rest] = process.argv.slice(2);
const faulty = rest[0] === '--faults';
const files = faulty ? rest.slice(1) : rest;
if (!tools || files.length === 0) {
  console.error('usage: node check-vex.mjs TOOLS [--faults] FILE...');
  process.exit(2);
}
const library = join(resolve(tools), 'node_modules', '@secvisogram', 'csaf-validator-lib');
const basic = await import(pathToFileURL(join(library, 'basic.js')).href);
const mandatory = await import(pathToFileURL(join(library, 'mandatoryTests.js')).href);
// validate.js runs the tests it is given; validateStrict.js only refuses tests not of the library
// first, which these are not, and loads every test the library has to know them, the optional and
// informative among them: seconds more.
const { default: validate } = await import(pathToFileURL(join(library, 'validate.js')).href);
// basic.js leaves out mandatory test 6.1.8 because its schema test covers it; running it too costs
// nothing and keeps every mandatory test in, whatever a later version of basic.js holds.
const tests = [...new Set([...Object.values(basic), ...Object.values(mandatory)])];

// Each fault: what it is, the test that must refuse it, and how it is planted in a document.
const statusOf = (doc) => doc.vulnerabilities[0].product_status;
const notAffected = (doc) => statusOf(doc).known_not_affected[0];
const faults = [
  ['a product not affected, without an impact statement', 'mandatoryTest_6_1_27_9', (doc) => {
    for (const vulnerability of doc.vulnerabilities) {
      delete vulnerability.flags;
      delete vulnerability.threats;
    }
  }],
  ['a product affected, without an action statement', 'mandatoryTest_6_1_27_10', (doc) => {
    const product = notAffected(doc);
    statusOf(doc).known_not_affected = statusOf(doc).known_not_affected.filter((id) => id !== product);
    statusOf(doc).known_affected = [product];
    delete doc.vulnerabilities[0].remediations;
  }],
  ['a product both affected and not affected', 'mandatoryTest_6_1_6', (doc) => {
    statusOf(doc).known_affected = [notAffected(doc)];
  }],
  ['a status of a product the tree does not define', 'mandatoryTest_6_1_1', (doc) => {
    statusOf(doc).known_not_affected.push('no-such-product');
  }],
  ['a vulnerability without a status', 'mandatoryTest_6_1_27_7', (doc) => {
    delete doc.vulnerabilities[0].product_status;
  }],
  ['a purl that is none', 'mandatoryTest_6_1_13', (doc) => {
    const product = doc.product_tree.full_product_names.find((p) => p.product_identification_helper?.purl);
    product.product_identification_helper.purl = 'pkg:deb/debian/musl-dev@1.2.3-1?arch=%ZZ';
  }],
  ['a version other than the revision history\'s last', 'mandatoryTest_6_1_16', (doc) => {
    doc.document.tracking.version = '2';
  }],
];

// check(document): how many tests ran, the failed tests' names, and a line for each error.
async function check(document) {
  const result = await validate(tests, document);
  const failing = result.tests.filter((test) => !test.isValid || test.errors.length > 0);
  return {
    count: result.tests.length,
    failed: failing.map((test) => test.name),
    lines: failing.flatMap((test) => test.errors.map((error) => `  ${test.name}: ${error.instancePath} ${error.message}`)),
  };
}

let failed = 0;
for (const file of files) {
  let document;
  try {
    document = JSON.parse(readFileSync(file, 'utf8'));
  } catch (error) {
    failed++;
    console.log(`${file}: not JSON: ${error.message}`);
    continue;
  }
  const { count, failed: refusedBy, lines } = await check(document);
  if (refusedBy.length > 0) {
    failed++;
    console.log(`${file}: not valid CSAF 2.0 (${document?.document?.category}):`);
    for (const line of lines) console.log(line);
  } else {
    const vulnerabilities = document.vulnerabilities?.length ?? 0;
    console.log(`${file}: valid CSAF 2.0 ${document.document.category}, ${count} tests passed, ` +
      `${vulnerabilities} ${vulnerabilities === 1 ? 'vulnerability' : 'vulnerabilities'}`);
  }
  if (!faulty) continue;
  for (const [fault, guard, plant] of faults) {
    const planted = structuredClone(document);
    plant(planted);
    const { failed: refusedBy } = await check(planted);
    if (refusedBy.includes(guard)) {
      // The test meant for it first, so that a reader sees which one the fault was planted for.
      const others = refusedBy.filter((name) => name !== guard);
      console.log(`${file}: with ${fault}: refused by ${guard}${others.length > 0 ? ` (and ${others.join(', ')})` : ''}`);
    } else {
      failed++;
      console.log(`${file}: with ${fault}: not refused by ${guard} (refused by ${refusedBy.join(', ') || 'none'})`);
    }
  }
}
process.exit(failed > 0 ? 1 : 0);
