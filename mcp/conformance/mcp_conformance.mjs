// Conformance of `corvalith-cli mcp` with the official MCP TypeScript client:
// start the server over stdio, initialize, list the tools and call four of them.
// Usage: node mcp_conformance.mjs <corvalith-cli> <project.json> <version the server must report>

import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

let Client, StdioClientTransport;
try {
  ({ Client } = await import("@modelcontextprotocol/sdk/client/index.js"));
  ({ StdioClientTransport } = await import("@modelcontextprotocol/sdk/client/stdio.js"));
} catch (error) {
  console.error("the MCP client is not installed; run `npm ci` in mcp/conformance/ (scripts/setup does it)");
  throw error;
}

const [cli, example, version] = process.argv.slice(2);
assert.ok(version, "usage: node mcp_conformance.mjs <corvalith-cli> <project.json> <version>");
const work = mkdtempSync(join(tmpdir(), "corvalith-mcp-sdk-"));
const project = join(work, "frame.json");
copyFileSync(example, project);

const transport = new StdioClientTransport({ command: cli, args: ["mcp"], cwd: work, stderr: "inherit" });
const client = new Client({ name: "corvalith-conformance", version: "1.0.0" });
const text = (result) => result.content.find((item) => item.type === "text").text;

try {
  await client.connect(transport);
  assert.deepEqual(client.getServerVersion(), { name: "corvalith", title: "Corvalith", version });
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((tool) => tool.name),
    ["validate_project", "inspect_model", "list_catalog", "analyze", "buckling", "query_member", "export_svg",
     "export_docx", "render_preview", "edit_model"],
  );

  const validation = await client.callTool({ name: "validate_project", arguments: { path: "frame.json" } });
  assert.equal(validation.isError, false);
  assert.equal(JSON.parse(text(validation)).valid, true);

  const before = JSON.parse(text(await client.callTool({ name: "analyze", arguments: { path: "frame.json", summary: true } })));
  assert.equal(before.status, "success");

  const edit = await client.callTool({
    name: "edit_model",
    arguments: {
      path: "frame.json",
      operations: [
        { op: "add_load_case", name: "Point load", category: "live" },
        { op: "add_nodal_load", load_case: 4, node: 2, fx: 10000 },
      ],
    },
  });
  assert.equal(edit.isError, false, text(edit));
  const edited = JSON.parse(text(edit));
  assert.equal(edited.status, "applied");
  assert.equal(edited.written, true);
  assert.deepEqual(edited.operations.map((entry) => entry.op), ["add_load_case", "add_nodal_load"]);

  // The edit reaches the next call through the file.
  const analysis = await client.callTool({ name: "analyze", arguments: { path: "frame.json", case: "point load" } });
  assert.equal(analysis.isError, false, text(analysis));
  assert.equal(JSON.parse(text(analysis)).status, "success");

  const failed = await client.callTool({ name: "edit_model", arguments: { path: "frame.json", operations: [{ op: "add_node" }] } });
  assert.equal(failed.isError, true);
  assert.equal(JSON.parse(text(failed)).status, "failed");

  const preview = await client.callTool({ name: "render_preview", arguments: { path: "frame.json", diagram: "m" } });
  assert.equal(preview.isError, false, text(preview));
  assert.equal(preview.content.length, 2);
  const [image, caption] = preview.content;
  assert.equal(image.type, "image");
  assert.equal(image.mimeType, "image/png");
  const png = Buffer.from(image.data, "base64");
  assert.equal(png.subarray(1, 4).toString(), "PNG");
  assert.equal(png.readUInt32BE(16), 1200);
  assert.equal(png.readUInt32BE(20), 850);
  assert.equal(caption.type, "text");
  assert.equal(caption.text,
    `Drawing of frame.json, the first active load case, layer: bending moment M, 1200\u00d7850 px PNG (${png.length} bytes).`);

  await assert.rejects(client.callTool({ name: "Analyze", arguments: {} }), /unknown tool: Analyze/);
  assert.ok(readFileSync(project, "utf8").includes("Point load"));
  console.log("MCP conformance: all checks passed");
} finally {
  await client.close();
  rmSync(work, { recursive: true, force: true });
}
