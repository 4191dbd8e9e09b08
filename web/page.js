// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// The page's script: the two programs as WebAssembly, a WASI of the page's own that runs them on a
// text as standard input, run() over it, and the forms.
//
// run(program, input) runs 'parkfee' or 'tempclass' and returns a Promise of
// {stdout, stderr, status}: what the program wrote to each, one character for each byte (so
// nothing is lost or changed), and its exit status. `input` is a string, given as UTF-8, as the
// forms give what is typed, or a Uint8Array or ArrayBuffer, given as its bytes; anything else is
// refused with a TypeError, since a number or an array would otherwise pass for so many zero bytes
// or their low bytes. Its standard input is that, then the end of the input; it is a pipe, so
// nothing can be sought in it.
//
// The page's WASI is the handful of calls the programs import, no more: should a program come to
// import another, run() fails at once, naming it, rather than letting the program meet a call that
// does not work.
'use strict';
(() => {
  // web/make-page.cmake puts the programs here, in base64.
  const embedded = { parkfee: '@PARKFEE@', tempclass: '@TEMPCLASS@' };

  // WASI's error numbers, those its calls below answer.
  const ESUCCESS = 0;
  const EBADF = 8;
  const ESPIPE = 70;

  // What proc_exit throws, to end the run at once, as exit ends a process.
  class Exit {
    constructor(status) {
      this.status = status;
    }
  }

  // One run's system: standard input, standard output and error, and the calls on them.
  function system(input) {
    const self = { memory: null, out: [], err: [] };
    const open = [true, true, true];
    let offset = 0;
    const view = () => new DataView(self.memory.buffer);
    // Each of `count` buffers of an I/O vector at `iovs`, as [address, length].
    const buffers = (iovs, count) => {
      const v = view();
      const list = [];
      for (let i = 0; i < count; i++) {
        list.push([v.getUint32(iovs + 8 * i, true), v.getUint32(iovs + 8 * i + 4, true)]);
      }
      return list;
    };
    const isOpen = (fd) => fd >= 0 && fd <= 2 && open[fd];
    self.calls = {
      fd_read(fd, iovs, count, nread) {
        if (fd !== 0 || !isOpen(fd)) return EBADF;
        let total = 0;
        for (const [address, length] of buffers(iovs, count)) {
          const n = Math.min(length, input.length - offset);
          new Uint8Array(self.memory.buffer, address, n).set(input.subarray(offset, offset + n));
          offset += n;
          total += n;
          if (n < length) break;
        }
        view().setUint32(nread, total, true);
        return ESUCCESS;
      },
      fd_write(fd, iovs, count, nwritten) {
        if ((fd !== 1 && fd !== 2) || !isOpen(fd)) return EBADF;
        let total = 0;
        for (const [address, length] of buffers(iovs, count)) {
          const bytes = new Uint8Array(self.memory.buffer, address, length);
          (fd === 1 ? self.out : self.err).push(...bytes);
          total += length;
        }
        view().setUint32(nwritten, total, true);
        return ESUCCESS;
      },
      fd_close(fd) {
        if (!isOpen(fd)) return EBADF;
        open[fd] = false;
        return ESUCCESS;
      },
      // The three streams are no terminal (not a character device) and cannot seek: pipes.
      fd_fdstat_get(fd, stat) {
        if (!isOpen(fd)) return EBADF;
        const v = view();
        v.setUint8(stat, 0); // filetype: unknown
        v.setUint16(stat + 2, 0, true); // flags
        v.setBigUint64(stat + 8, fd === 0 ? 0x2n : 0x40n, true); // rights: fd_read, or fd_write
        v.setBigUint64(stat + 16, 0n, true);
        return ESUCCESS;
      },
      fd_seek(fd) {
        return isOpen(fd) ? ESPIPE : EBADF;
      },
      proc_exit(status) {
        throw new Exit(status);
      },
    };
    return self;
  }

  // What run() refuses a program with that imports a call this page's WASI lacks; `call` names it,
  // so that the forms can say so in the page's language. Its message is in English, as run()'s are.
  class Lacking extends Error {
    constructor(call) {
      super(words.en.lacking(call));
      this.call = call;
    }
  }

  // The imports of `module`, every one of them a call of `calls`, or an error that names the first
  // that is not.
  function imports(module, calls) {
    const wasi = {};
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
      if (from !== 'wasi_snapshot_preview1' || kind !== 'function' || !Object.hasOwn(calls, name)) {
        throw new Lacking(`${from}.${name}`);
      }
      wasi[name] = calls[name];
    }
    return { wasi_snapshot_preview1: wasi };
  }

  const modules = {};
  function compiled(program) {
    if (!Object.hasOwn(embedded, program)) {
      return Promise.reject(new Error(`no program ${program}: parkfee or tempclass`));
    }
    if (!modules[program]) {
      const bytes = Uint8Array.from(atob(embedded[program]), (c) => c.charCodeAt(0));
      modules[program] = WebAssembly.compile(bytes);
    }
    return modules[program];
  }

  const text = (bytes) => bytes.map((b) => String.fromCharCode(b)).join('');

  // A string's characters as UTF-8 (a lone surrogate as U+FFFD's), as a terminal would send them.
  function inputBytes(input) {
    if (typeof input === 'string') return new TextEncoder().encode(input);
    if (input instanceof Uint8Array) return input;
    if (input instanceof ArrayBuffer) return new Uint8Array(input);
    throw new TypeError(`run(): the input is a string or bytes (a Uint8Array), not ${typeof input}`);
  }

  async function run(program, input) {
    const bytes = inputBytes(input);
    const module = await compiled(program);
    const sys = system(bytes);
    const instance = await WebAssembly.instantiate(module, imports(module, sys.calls));
    sys.memory = instance.exports.memory;
    let status = 0;
    try {
      instance.exports._start();
    } catch (e) {
      if (!(e instanceof Exit)) throw e;
      status = e.status;
    }
    return { stdout: text(sys.out), stderr: text(sys.err), status };
  }
  window.run = run;

  // media's formula, whose spaces keep it on one line but after its equals sign.
  const formula = (minimum, maximum) => `media\u00a0= ${minimum}\u00a0/\u00a02\u00a0+\u00a0${maximum}`;

  // The page's words in each of its languages. The programs' own words (their names, the names of
  // their values, what they print) are theirs, and the same in both.
  const words = {
    en: {
      title: 'parkfee and tempclass, in your browser',
      intro:
        'Try the two programs here: nothing is installed, and nothing leaves this page, which works offline. ' +
        'Each reads its values from standard input, as it does on the command line.',
      'parkfee-about': 'Reads a number of hours and a parking value, and prints what is to be paid.',
      'tempclass-about':
        `Reads a minimum, a maximum and a city name, and prints the grade of ${formula('minimum', 'maximum')}, ` +
        'then media.',
      horas: 'number of hours, a whole number',
      estacionamento: 'parking value, a whole number',
      valorminimo: 'minimum temperature, a whole number',
      valormaximo: 'maximum temperature, a whole number',
      cidade: 'city, one word',
      input: 'Standard input',
      'input-hint':
        'Made from the fields above; you may edit it and run it with the button. ' +
        'Enter in a field fills it again and runs the program.',
      'run-parkfee': 'Run parkfee',
      'run-tempclass': 'Run tempclass',
      result: 'Result',
      stdout: 'Standard output',
      stderr: 'Standard error',
      status: 'Exit status',
      nothing: '(nothing)',
      newline: 'newline',
      'no-newline': 'no newline at the end',
      success: 'success',
      failure: 'failure',
      failed: 'The program could not run: ',
      lacking: (call) => `${call} is not a call this page's WASI implements`,
      // What the browser said, in its own words and its own language.
      refused: (e) => `the browser reported the error "${e}"`,
      footer:
        'The programs run here as WebAssembly, built from the same source as every other release of them, ' +
        'and give the same bytes.',
      other: 'pt',
      'other-name': 'Português',
    },
    pt: {
      title: 'parkfee e tempclass, no seu navegador',
      intro:
        'Experimente aqui os dois programas: nada é instalado e nada sai desta página, que funciona mesmo sem ' +
        'ligação à Internet. ' +
        'Cada um lê os seus valores da entrada padrão, como na linha de comandos.',
      'parkfee-about': 'Lê um número de horas e um valor de estacionamento, e escreve o que há a pagar.',
      'tempclass-about':
        'Lê um mínimo, um máximo e o nome de uma cidade, e escreve a classificação de ' +
        `${formula('mínimo', 'máximo')}, seguida do valor de media.`,
      horas: 'número de horas (inteiro)',
      estacionamento: 'valor de estacionamento (inteiro)',
      valorminimo: 'temperatura mínima (inteiro)',
      valormaximo: 'temperatura máxima (inteiro)',
      cidade: 'cidade (uma só palavra)',
      input: 'Entrada padrão',
      'input-hint':
        'Preenchida com os valores dos campos acima; pode editá-la e executá-la com o botão. ' +
        'Premir Enter num campo volta a preenchê-la e executa o programa.',
      'run-parkfee': 'Executar parkfee',
      'run-tempclass': 'Executar tempclass',
      result: 'Resultado',
      stdout: 'Saída padrão',
      stderr: 'Saída de erro padrão',
      status: 'Estado de saída',
      nothing: '(vazia)',
      newline: 'mudança de linha',
      'no-newline': 'sem mudança de linha no fim',
      success: 'sucesso',
      failure: 'falha',
      failed: 'Não foi possível executar o programa: ',
      lacking: (call) => `a WASI desta página não implementa a chamada ${call}`,
      refused: (e) => `o navegador assinalou o erro «${e}»`,
      footer:
        'Aqui, os programas são executados em WebAssembly; são compilados a partir do mesmo código-fonte que ' +
        'todas as outras versões distribuídas e produzem exatamente os mesmos bytes que elas.',
      other: 'en',
      'other-name': 'English',
    },
  };

  const preferred = (navigator.languages || [navigator.language]).find((l) => /^(en|pt)\b/i.test(l));
  let language = preferred ? preferred.slice(0, 2).toLowerCase() : 'en';
  const results = {};

  function element(tag, className, content) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (content !== undefined) e.append(content);
    return e;
  }

  // Standard output or error exactly: each newline shown by a mark before it, and an end without
  // one said in words, so that a reader sees every byte that decides the answer's shape.
  function shown(bytes) {
    const w = words[language];
    const pre = element('pre');
    if (bytes === '') {
      pre.append(element('span', 'note', w.nothing));
      return pre;
    }
    const lines = bytes.split('\n');
    lines.forEach((line, i) => {
      pre.append(line);
      if (i < lines.length - 1) {
        // An image whose name is the word, since a name on a plain span is dropped and the arrow
        // alone is read as a bare symbol, if at all.
        const mark = element('span', 'mark', '↵');
        mark.title = w.newline;
        mark.setAttribute('role', 'img');
        mark.setAttribute('aria-label', w.newline);
        pre.append(mark, '\n');
      }
    });
    if (!bytes.endsWith('\n')) pre.append(element('span', 'note', ` (${w['no-newline']})`));
    return pre;
  }

  function show(program) {
    const w = words[language];
    const place = document.getElementById(`${program}-result`);
    const r = results[program];
    if (!r) return;
    const content = [element('h3', '', w.result)];
    if (r.error) {
      const reason = r.error instanceof Lacking ? w.lacking(r.error.call) : w.refused(r.error);
      content.push(element('p', '', w.failed + reason));
    } else {
      const list = element('dl');
      const meaning = r.status === 0 ? w.success : w.failure;
      list.append(
        element('dt', '', w.stdout),
        element('dd', 'stdout', shown(r.stdout)),
        element('dt', '', w.stderr),
        element('dd', 'stderr', shown(r.stderr)),
        element('dt', '', w.status),
        element('dd', 'status', `${r.status} (${meaning})`),
      );
      content.push(list);
    }
    place.replaceChildren(...content);
  }

  function translate() {
    const w = words[language];
    document.documentElement.lang = language;
    document.title = w.title;
    for (const e of document.querySelectorAll('[data-text]')) e.textContent = w[e.dataset.text];
    const change = document.getElementById('language');
    change.textContent = w['other-name'];
    change.lang = w.other;
    for (const program of Object.keys(results)) show(program);
  }

  for (const form of document.querySelectorAll('form[data-program]')) {
    const program = form.dataset.program;
    const fields = [...form.querySelectorAll('input')];
    const input = form.querySelector('textarea');
    const fill = () => {
      input.value = `${fields.map((f) => f.value).join(' ')}\n`;
    };
    for (const f of fields) {
      f.addEventListener('input', fill);
      // Enter in a field runs what the fields show, even after the box was edited by hand: the box
      // is filled from them again first, and so shows what ran.
      f.addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && !event.isComposing) fill();
      });
    }
    fill();
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      try {
        results[program] = await run(program, input.value);
      } catch (e) {
        results[program] = { error: e };
      }
      show(program);
    });
  }
  document.getElementById('language').addEventListener('click', () => {
    language = words[language].other;
    translate();
  });
  translate();
})();
