"""Playouts of the autoplay bot, run as tasks: on local worker processes or on a Dask
cluster.

A task is a chunk of seeded playouts: a list of level entries (one entry per playout) and
a seed. It writes a temporary asset folder whose levels.txt holds those entries, runs
`gemlore --headless --autoplay --runs 1 --jobs 1 --seed S` over it, and answers each
playout's (won, moves left, score) together with the build it ran. The bot seeds playout
k of the chunk from (S, k), so a task gives the same answer on any machine that runs the
same build: that is what lets a cluster stand in for the local workers.

The build is the bot binary and the assets beside it (all but levels.txt, which every
task brings): `build_id` hashes them, once per process.

Whoever can talk to a Dask scheduler or worker runs code on it, and a result the cluster
sends back is unpickled here: so the balancer speaks plain TCP only to a scheduler on this
machine's loopback, and to any other only over TLS with certificates on both ends
(`scheduler_security`; tools/levelgen/make-cluster-certs makes them).
"""
import concurrent.futures
import hashlib
import ipaddress
import json
import os
import shutil
import socket
import subprocess
import tempfile

_BUILD_IDS = {}


def build_id(bot, assets):
    """A hash of the bot binary and of every asset file but levels.txt."""
    key = (os.path.abspath(bot), os.path.abspath(assets))
    if key in _BUILD_IDS:
        return _BUILD_IDS[key]
    h = hashlib.sha256()
    with open(bot, 'rb') as f:
        h.update(hashlib.sha256(f.read()).digest())
    for top, dirs, files in os.walk(assets, followlinks=True):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(top, name)
            rel = os.path.relpath(path, assets)
            if rel == 'levels.txt':
                continue
            h.update(rel.encode() + b'\0')
            with open(path, 'rb') as f:
                h.update(hashlib.sha256(f.read()).digest())
    _BUILD_IDS[key] = h.hexdigest()[:16]
    return _BUILD_IDS[key]


def worker_build(bot, assets):
    """The build a worker runs, or what is missing for it to run one."""
    try:
        return build_id(bot, assets)
    except OSError as e:
        return 'missing (%s)' % e


def make_data_dir(assets, entries):
    """An asset folder for the bot: links to the real assets, with our own levels.txt."""
    d = tempfile.mkdtemp(prefix='levelgen-')
    for name in os.listdir(assets):
        if name != 'levels.txt':
            os.symlink(os.path.join(assets, name), os.path.join(d, name))
    with open(os.path.join(d, 'levels.txt'), 'w') as f:
        json.dump({'levels': entries}, f, separators=(',', ':'))
    return d


def run_task(task):
    """Plays one chunk. `task`: {'bot', 'assets', 'entries', 'seed', 'policy'}. Returns
    {'build': id, 'playouts': [[won, moves_left, score], ...]} in the order of the
    entries, or raises RuntimeError when the bot fails."""
    bot, assets, entries = task['bot'], task['assets'], task['entries']
    d = make_data_dir(assets, entries)
    try:
        cmd = [bot, '--headless', '--autoplay', '--levels', '1-%d' % len(entries),
               '--runs', '1', '--jobs', '1', '--seed', str(task['seed']), '--json',
               '--policy', task['policy'], '--data', d]
        env = dict(os.environ, SDL_VIDEODRIVER='offscreen', SDL_AUDIODRIVER='dummy')
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           env=env)
        try:
            out = json.loads(p.stdout)
        except ValueError:
            out = None
        # Exit 1 with a report: no level could be played, and the report says why.
        if out is None or p.returncode not in (0, 1) or (p.returncode == 1 and
                                                          'error' not in out):
            raise RuntimeError('bot failed (%d): %s\n%s' % (p.returncode, ' '.join(cmd),
                                                            p.stderr[-2000:]))
    finally:
        shutil.rmtree(d, ignore_errors=True)
    playouts = []
    for item in out['levels']:
        if 'error' in item:
            raise RuntimeError('level refused by the bot: %s' % item['error'])
        playouts.append([item['win_rate'] >= 0.5, int(round(item['moves_left_mean'])),
                         item['score_mean']])
    return {'build': build_id(bot, assets), 'playouts': playouts}


class LocalRunner:
    """Tasks on `jobs` local bot processes at a time (the default)."""

    def __init__(self, jobs):
        self.pool = concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs))
        self.where = '%d local worker processes' % jobs

    def submit(self, task):
        return self.pool.submit(run_task, task)

    def wait_any(self, futures):
        """The futures among these that are done, once at least one is."""
        return concurrent.futures.wait(futures, return_when='FIRST_COMPLETED').done

    def result(self, future):
        return future.result()

    def check_build(self, expected, bot, assets):
        pass  # the local build is the one the balancer hashed

    def close(self):
        self.pool.shutdown()


SAFE_WAY = ('a cluster on other machines speaks TLS with certificates on both ends: '
            '--scheduler tls://HOST:PORT --tls-ca-file ca.pem --tls-cert balancer.pem '
            '--tls-key balancer-key.pem (tools/levelgen/make-cluster-certs makes them; '
            'see docs/levels.md)')


def split_address(address):
    """(scheme, host) of a Dask address: tcp://HOST:PORT, tls://[V6]:PORT, HOST:PORT..."""
    scheme, sep, rest = address.partition('://')
    if not sep:
        scheme, rest = 'tcp', address  # Dask's default
    rest = rest.split('/', 1)[0]
    if rest.startswith('['):
        return scheme.lower(), rest[1:rest.find(']')] if ']' in rest else ''
    if rest.count(':') == 1:
        rest = rest.split(':', 1)[0]
    return scheme.lower(), rest


def is_loopback(host):
    """True when every address `host` names is one of this machine's loopback addresses."""
    if not host:
        return False  # "tcp://:8786" listens on, and reaches, every interface
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        pass
    try:
        found = socket.getaddrinfo(host, None)
    except (OSError, UnicodeError):
        return False
    return bool(found) and all(
        ipaddress.ip_address(info[4][0].split('%')[0]).is_loopback for info in found)


def scheduler_security(address, ca_file=None, cert=None, key=None):
    """How the balancer reaches the scheduler at `address`: None for plain TCP, which only a
    scheduler on this machine's loopback gets, or Dask's Security with this machine's
    certificate for tls://. Anything else raises RuntimeError naming the safe way; nothing
    is contacted before."""
    scheme, host = split_address(address)
    given = [f for f in (ca_file, cert, key) if f]
    if scheme == 'tls':
        missing = [name for name, value in (('--tls-ca-file', ca_file), ('--tls-cert', cert))
                   if not value]
        if missing:
            raise RuntimeError('--scheduler %s: a tls:// scheduler needs %s; %s' % (
                address, ' and '.join(missing), SAFE_WAY))
        for f in given:
            if not os.path.isfile(f):
                raise RuntimeError('--scheduler %s: the certificate file %s does not exist'
                                   % (address, f))
        from distributed.security import Security
        # The key may also be kept in the certificate's file.
        return Security(require_encryption=True, tls_ca_file=ca_file, tls_client_cert=cert,
                        tls_client_key=key)
    if scheme != 'tcp':
        raise RuntimeError('--scheduler %s refused: the balancer speaks tcp:// to a scheduler '
                           'on this machine or tls://; %s' % (address, SAFE_WAY))
    if given:
        raise RuntimeError('--scheduler %s: the --tls options need a tls:// address' % address)
    if not is_loopback(host):
        raise RuntimeError('--scheduler %s refused: over plain tcp:// anyone who reaches the '
                           'scheduler runs code on it, on its workers and on this machine, so '
                           'it is for a scheduler on this machine\'s loopback (127.0.0.1) only; '
                           '%s' % (address, SAFE_WAY))
    return None


class DaskRunner:
    """Tasks on the workers of a Dask distributed scheduler. Every worker must run the
    same build as the balancer: the check runs on each worker when it starts and on every
    task's answer. `security` comes from scheduler_security(address, ...)."""

    def __init__(self, address, security=None, timeout=30):
        from distributed import Client
        self.client = Client(address, timeout=timeout, security=security)
        self.client.upload_file(os.path.abspath(__file__))
        self.where = 'the Dask scheduler at %s' % address

    def submit(self, task):
        return self.client.submit(run_task, task, pure=False)

    def wait_any(self, futures):
        from distributed import wait
        return wait(futures, return_when='FIRST_COMPLETED').done

    def result(self, future):
        return future.result()

    def check_build(self, expected, bot, assets):
        found = self.client.run(worker_build, bot, assets)
        if not found:
            raise RuntimeError('no worker is connected to the scheduler')
        wrong = {w: b for w, b in found.items() if b != expected}
        if wrong:
            raise RuntimeError('these workers run another build than this one (%s): %s' % (
                expected, ', '.join('%s: %s' % kv for kv in sorted(wrong.items()))))

    def close(self):
        self.client.close()
