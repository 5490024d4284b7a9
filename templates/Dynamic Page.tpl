<html>
<head>
<title><#PageTitle></title>
</head>
<body>

<!-- Special tags are replaced by the web application that serves the page -->
<h1><#PageTitle></h1>

<#Content>

<p>Last changed <#LastModified Format="dd mmm yyyy"></p>

</body>
</html>
