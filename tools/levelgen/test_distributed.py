"""The balancer on a Dask cluster over TLS: a scheduler and two workers on loopback, with the
certificates tools/levelgen/make-cluster-certs makes, balance three levels with the real bot
and give the local run's record; workers of another build are refused; a peer without a
certificate of the cluster's authority is turned away.

    python3 tools/levelgen/test_distributed.py BOT

(Found by `unittest discover` too, where it has no bot and is skipped.)
"""
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import balance  # noqa: E402
import levelgen  # noqa: E402

BOT = None
MAKE_CERTS = os.path.join(HERE, 'make-cluster-certs')


def make_certs(folder, *names):
    """The folder where make-cluster-certs made the authority and these members."""
    subprocess.run([MAKE_CERTS, folder, *names], check=True, stdout=subprocess.DEVNULL)
    return folder


class Distributed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if BOT is None:
            raise unittest.SkipTest('run as a script with the bot binary to test')
        from distributed import LocalCluster  # Debian's python3-distributed
        from distributed.security import Security
        cls.folder = tempfile.mkdtemp(prefix='levelgen-tls-')
        cls.certs = make_certs(os.path.join(cls.folder, 'cluster'))
        cls.stranger = make_certs(os.path.join(cls.folder, 'stranger'), 'balancer')
        c = cls.cert
        security = Security(require_encryption=True, tls_ca_file=c('ca.pem'),
                            tls_scheduler_cert=c('scheduler.pem'),
                            tls_scheduler_key=c('scheduler-key.pem'),
                            tls_worker_cert=c('worker.pem'), tls_worker_key=c('worker-key.pem'),
                            tls_client_cert=c('balancer.pem'),
                            tls_client_key=c('balancer-key.pem'))
        # Everything on loopback, the HTTP servers of the scheduler and workers too.
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   host='127.0.0.1', protocol='tls', security=security,
                                   scheduler_port=0, dashboard_address='127.0.0.1:0',
                                   worker_dashboard_address='127.0.0.1:0')
        cls.address = cls.cluster.scheduler_address

    @classmethod
    def tearDownClass(cls):
        cls.cluster.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def cert(cls, name):
        return os.path.join(cls.certs, name)

    def args_for(self, record, *more):
        return levelgen.parse_args([
            'balance', '--levels', '1-3', '--bot', BOT, '--record', record, '--log', '',
            '--no-write', '--jobs', '2', '--chunk-runs', '8', '--max-runs', '16',
            '--confirm-runs', '8', '--people-runs', '4', '--task-runs', '6', *more])

    def on_cluster(self, record, *more):
        c = self.cert
        return self.args_for(record, '--scheduler', self.address, '--tls-ca-file', c('ca.pem'),
                             '--tls-cert', c('balancer.pem'), '--tls-key', c('balancer-key.pem'),
                             *more)

    def test_a_cluster_over_tls_balances_as_the_local_workers_do(self):
        self.assertTrue(self.address.startswith('tls://127.0.0.1:'), self.address)
        with tempfile.TemporaryDirectory() as d:
            local, remote = os.path.join(d, 'local.json'), os.path.join(d, 'remote.json')
            self.assertEqual(balance.main(self.args_for(local), levelgen), 0)
            self.assertEqual(balance.main(self.on_cluster(remote), levelgen), 0)
            with open(local) as f:
                a = json.load(f)
            with open(remote) as f:
                b = json.load(f)
        self.assertEqual(sorted(a['levels']), ['1', '2', '3'])
        self.assertEqual(a['levels'], b['levels'])
        self.assertEqual(b['timings'][-1]['where'], 'dask')
        self.assertGreater(b['timings'][-1]['playouts'], 0)

    def test_workers_running_another_build_are_refused(self):
        with tempfile.TemporaryDirectory() as d:
            other = os.path.join(d, 'gemlore')
            shutil.copy(os.path.join(HERE, 'fakebot.py'), other)
            args = self.on_cluster(os.path.join(d, 'record.json'), '--worker-bot', other)
            with self.assertRaisesRegex(RuntimeError, 'another build'):
                balance.main(args, levelgen)
            self.assertFalse(os.path.exists(os.path.join(d, 'record.json')))

    def test_a_peer_without_a_certificate_of_the_cluster_is_turned_away(self):
        host, port = self.address[len('tls://'):].rsplit(':', 1)
        for what, cert, key in (
                ('no certificate', None, None),
                ('a certificate of another authority',
                 os.path.join(self.stranger, 'balancer.pem'),
                 os.path.join(self.stranger, 'balancer-key.pem'))):
            with self.subTest(what):
                context = ssl.create_default_context(cafile=self.cert('ca.pem'))
                context.check_hostname = False
                if cert:
                    context.load_cert_chain(cert, key)
                with socket.create_connection((host, int(port)), timeout=10) as raw:
                    with self.assertRaises((ssl.SSLError, ConnectionError)):
                        # TLS 1.3 finishes the client's side of the handshake before the
                        # scheduler has checked its certificate: the refusal comes as an
                        # alert at the first read.
                        with context.wrap_socket(raw) as tls:
                            if not tls.recv(1):
                                raise ConnectionError('closed without a word')


if __name__ == '__main__':
    BOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
