"""The balancer on a Dask cluster: two workers on loopback balance three levels with the
real bot and give the local run's record; workers of another build are refused.

    python3 tools/levelgen/test_distributed.py BOT

(Found by `unittest discover` too, where it has no bot and is skipped.)
"""
import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import balance  # noqa: E402
import levelgen  # noqa: E402

BOT = None


def args_for(record, *more):
    return levelgen.parse_args([
        'balance', '--levels', '1-3', '--bot', BOT, '--record', record, '--log', '',
        '--no-write', '--jobs', '2', '--chunk-runs', '8', '--max-runs', '16',
        '--casual-runs', '4', '--task-runs', '6', *more])


class Distributed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if BOT is None:
            raise unittest.SkipTest('run as a script with the bot binary to test')
        from distributed import LocalCluster  # Debian's python3-distributed
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   host='127.0.0.1', scheduler_port=0,
                                   dashboard_address=None)
        cls.address = cls.cluster.scheduler_address

    @classmethod
    def tearDownClass(cls):
        cls.cluster.close()

    def test_a_cluster_balances_as_the_local_workers_do(self):
        with tempfile.TemporaryDirectory() as d:
            local, remote = os.path.join(d, 'local.json'), os.path.join(d, 'remote.json')
            self.assertEqual(balance.main(args_for(local), levelgen), 0)
            self.assertEqual(balance.main(args_for(remote, '--scheduler', self.address),
                                          levelgen), 0)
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
            args = args_for(os.path.join(d, 'record.json'), '--scheduler', self.address,
                            '--worker-bot', other)
            with self.assertRaisesRegex(RuntimeError, 'another build'):
                balance.main(args, levelgen)
            self.assertFalse(os.path.exists(os.path.join(d, 'record.json')))


if __name__ == '__main__':
    BOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
