// DuckDB's CSV reader and writer on a synthetic cube file, for comparison with
// memtable_bench (run both through run_bench.sh).
//   node compare.mjs CUBE.ovq OUT.csv THREADS
import { DuckDBInstance } from '@duckdb/node-api';
import { statSync } from 'node:fs';

const [file, out, threads = '2'] = process.argv.slice(2);
const definitionLines = 16; // version, table start, 11 fields, index start/end, table end
const columns = `{'Region': 'VARCHAR', 'Country': 'VARCHAR', 'Product': 'VARCHAR',
  'Customer': 'VARCHAR', 'OrderDate': 'DATE', 'Year': 'SMALLINT', 'Month': 'SMALLINT',
  'Quantity': 'INTEGER', 'Amount': 'DOUBLE', 'DataBaseAlias': 'VARCHAR',
  'QueryName': 'VARCHAR', 'Trailing': 'VARCHAR'}`;

const instance = await DuckDBInstance.create(':memory:', { threads });
const connection = await instance.connect();
const mb = statSync(file).size / 1e6;
const before = process.memoryUsage().rss;
let start = performance.now();
await connection.run(`CREATE TABLE cube AS SELECT * FROM read_csv('${file}', skip=${definitionLines},
  header=true, auto_detect=false, delim=',', quote='"', escape='"', dateformat='%d/%m/%Y', columns=${columns})`);
const load = (performance.now() - start) / 1000;
const resident = process.memoryUsage().rss - before;
const rows = Number((await connection.runAndReadAll('SELECT count(*) FROM cube')).getRows()[0][0]);
const used = Number((await connection.runAndReadAll(
  'SELECT sum(memory_usage_bytes) FROM duckdb_memory()')).getRows()[0][0]);
console.log(`duckdb  load  rows=${rows} threads=${threads} file=${mb.toFixed(1)} MB ` +
  `load=${load.toFixed(3)} s ${(mb / load).toFixed(0)} MB/s ${(rows / load / 1e6).toFixed(2)} M rows/s ` +
  `resident=${(resident / 1e6).toFixed(1)} MB (${(resident / rows).toFixed(1)} bytes/row) ` +
  `buffer manager=${(used / 1e6).toFixed(1)} MB`);

start = performance.now();
await connection.run(`COPY cube TO '${out}' (FORMAT csv, HEADER, DATEFORMAT '%d/%m/%Y')`);
const save = (performance.now() - start) / 1000;
const outMb = statSync(out).size / 1e6;
console.log(`duckdb  save  rows=${rows} threads=${threads} file=${outMb.toFixed(1)} MB ` +
  `save=${save.toFixed(3)} s ${(outMb / save).toFixed(0)} MB/s ${(rows / save / 1e6).toFixed(2)} M rows/s`);
